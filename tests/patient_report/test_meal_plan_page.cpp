// The patient's handout "Plan de alimentación" on the report, read back from the PDF by pdftotext:
// the meals by groups, what one exchange of each group is in foods and the table's source, on
// every paper of the corrected texts; the original texts print no plan, to the byte.
#include "assessment_session.h"
#include "composed_report.h"
#include "meal_plan_page.h"
#include "patient_report.h"
#include "report_settings.h"

#include "PReport.h"
#include "PRReport.h"
#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include "../support/pdf_word_boxes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// The worked example losing weight by Mifflin-St Jeor at 55/15/30.
TAssessmentSession WorkedExample()
{
    TAssessmentEntry entry;
    entry.Patient.Name = u"Ana"_s;
    entry.Input.Height = 160;
    entry.Input.Age = 30;
    entry.Input.SleepHours = 8;
    entry.Input.Weight = 60;
    entry.Input.Female = true;
    entry.Input.Build = bdDelgada;
    entry.Input.Activity = alLigera;
    entry.Split = {55, 15, 30};
    entry.Choice.Method = emMifflinStJeor;
    entry.Choice.Goal = goPerder;
    TAssessmentSession session;
    session.SetEntry(entry);
    session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice));
    return session;
}

// Its plan (2 lácteos, 11 farináceos, 3 frutas, 2 verduras, 0.5 proteicos, 3 grasas) over
// 20/10/35/10/25 %, with comida's farináceos typed down from 4 to 3.5.
TMealGrid WorkedPlan()
{
    TMealGrid grid;
    grid.Cells = {{
        {0.5, 0, 1, 0, 0.5},      // lácteos
        {2, 1, 3.5, 1, 3},        // farináceos
        {0.5, 0.5, 1, 0.5, 0.5},  // frutas
        {0, 0, 1, 0, 1},          // verduras
        {0, 0, 0.5, 0, 0},        // proteicos
        {0.5, 0.5, 1, 0.5, 0.5},  // grasas
    }};
    return grid;
}

class MealPlanPage : public ComposedReportTest {
protected:
    static std::filesystem::path Saved(TPatientReport& report, const std::string& name) { return Printed(report, name); }
    // The text as pdftotext reads it, the lines of a wrapped paragraph joined by single spaces.
    static QString Text(const fs::path& file)
    {
        const ToolResult text = RunTool("pdftotext '" + file.string() + "' -");
        EXPECT_EQ(text.ExitCode, 0) << text.Output;
        return QString::fromStdString(text.Output).replace(QRegularExpression(u"\\s+"_s), u" "_s);
    }
};

TEST_F(MealPlanPage, TheHandoutReadsBackOnEveryPaper)
{
    const TMealGrid plan = WorkedPlan();
    for (const TReportPaper paper : {TReportPaper::A4, TReportPaper::Letter, TReportPaper::Design}) {
        SCOPED_TRACE(int(paper));
        const auto without = ComposePatientReport(WorkedExample(), PaperAndTexts(paper, TReportTexts::Corrected), kMoment);
        const auto report =
            ComposePatientReport(WorkedExample(), PaperAndTexts(paper, TReportTexts::Corrected), kMoment, nullptr, &plan);
        EXPECT_GT(report->PageCount(), without->PageCount());
        const fs::path file = Saved(*report, "meal_plan_" + std::to_string(int(paper)) + ".pdf");
        const ToolResult check = RunTool("qpdf --check '" + file.string() + "'");
        EXPECT_EQ(check.ExitCode, 0) << check.Output;
        const QString text = Text(file);
        for (const QString& expected : {
                 u"Plan de alimentación"_s,
                 u"Intercambios de cada grupo en cada comida del día (tabla «España (10 g)»)."_s,
                 u"Desayuno: 0,5 de lácteos, 2 de farináceos, 0,5 de frutas, 0,5 de grasas."_s,
                 u"Media mañana: 1 de farináceos, 0,5 de frutas, 0,5 de grasas."_s,
                 u"Comida: 1 de lácteos, 3,5 de farináceos, 1 de frutas, 1 de verduras, 0,5 de proteicos, 1 de grasas."_s,
                 u"En todo el día: 2 de lácteos, 10,5 de farináceos, 3 de frutas, 2 de verduras, 0,5 de proteicos, 3 de grasas."_s,
                 u"Equivalencias"_s,
                 // The shipped table's first foods of each group, grams as it lists them.
                 u"1 intercambio de farináceos = 18 g de pan blanco = 24 g de pan integral = 16 g de pan tostado = "
                 u"14 g de biscote = 13 g de arroz blanco crudo = 30 g de arroz blanco cocido"_s,
                 u"1 intercambio de lácteos = 210 g de leche entera = 200 g de leche semidesnatada"_s,
                 u"1 intercambio de verduras = 195 g de zanahoria = 160 g de cebolla = 270 g de tomate"_s,
                 u"libres, en la cantidad que se quiera: berenjena, calabacín, lechuga"_s,
                 u"Fuente: Anses. Table de composition nutritionnelle des aliments Ciqual 2025."_s})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

// The original texts are the design's report: a plan made in the window adds nothing, and the
// file is the design's to the byte.
TEST_F(MealPlanPage, TheOriginalTextsPrintNoPlan)
{
    TAssessmentSession session = WorkedExample();
    TAssessmentEntry entry = session.Entry();
    entry.Split = {55, 15, 20};
    entry.Choice = {};
    session.SetEntry(entry);
    session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice));
    const TMealGrid plan = WorkedPlan();
    const auto report =
        ComposePatientReport(session, PaperAndTexts(TReportPaper::Design, TReportTexts::Design), kMoment, nullptr, &plan);
    EXPECT_EQ(report->PageCount(), 1);
    const fs::path file = Saved(*report, "meal_plan_design.pdf");
    QFile saved(QString::fromStdString(file.string()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes.size(), 77313);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              "a276e70853eac1330136df731c189d0fcbd23e45a550f50a2be31b47fc7cb940");
    EXPECT_FALSE(Text(file).contains(u"Plan de alimentación"_s));
}

}  // namespace
