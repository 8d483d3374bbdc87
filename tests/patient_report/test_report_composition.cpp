// The patient's report composed from an assessment session alone, with no window anywhere: the
// worked example in the original layout is the design's file to the byte, and the corrected
// spelling and a child's figures come from the session's results.
#include "assessment_session.h"
#include "composed_report.h"
#include "patient_report.h"
#include "report_settings.h"
#include "ui_report_sheet.h"

#include "PReport.h"
#include "PRReport.h"
#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// The worked example: Ana, 160 cm, 30 years, 8 h of sleep, 60 kg, split 55/15/20, a woman of
// the first build and the first activity, calculated by the program's own method.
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
    entry.Split = {55, 15, 20};
    TAssessmentSession session;
    session.SetEntry(entry);
    session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice));
    return session;
}

class ReportComposition : public ComposedReportTest {
protected:
    static QByteArray Saved(TPatientReport& report, const char* name)
    {
        QFile saved(QString::fromStdString(Printed(report, name).string()));
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
        return saved.readAll();
    }
};

TEST_F(ReportComposition, TheWorkedExampleInTheOriginalLayoutIsTheDesignsFileToTheByte)
{
    ASSERT_EQ(qApp->topLevelWidgets().size(), 0) << "no window before";
    const TAssessmentSession session = WorkedExample();
    const std::unique_ptr<TPatientReport> report =
        ComposePatientReport(session, PaperAndTexts(TReportPaper::Design, TReportTexts::Design), kMoment);
    for (const QWidget* widget : qApp->topLevelWidgets())
        EXPECT_TRUE(widget->isHidden()) << "composing shows no window: " << widget->objectName().toStdString();

    EXPECT_EQ(report->PageCount(), 1);
    EXPECT_EQ(report->FileName(), u"Ana 2015-10-07.pdf"_s);
    const QStringList lines = report->Sheet().PRText1->GetLines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[5], u"Hidratos de Carbono:     55   ----  199,92"_s);

    const QByteArray bytes = Saved(*report, "composition_design.pdf");
    EXPECT_EQ(bytes.size(), 77313);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              "a276e70853eac1330136df731c189d0fcbd23e45a550f50a2be31b47fc7cb940");
}

TEST_F(ReportComposition, TheCorrectedSpellingOnA4IsThatOfANewInstallation)
{
    const std::unique_ptr<TPatientReport> report =
        ComposePatientReport(WorkedExample(), PaperAndTexts(TReportPaper::A4, TReportTexts::Corrected), kMoment);
    EXPECT_EQ(report->Sheet().PRLabel2->Caption(), u"Informe de valoración nutricional"_s);
    const QStringList lines = report->Sheet().PRText1->GetLines();
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], u"Paciente: Ana"_s);
    EXPECT_EQ(lines[2], u"Fecha de la visita: 7/10/2015 15:01"_s);
    EXPECT_TRUE(lines.contains(u"Peso ideal (fórmula del programa): 52,2 kg"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"Hidratos de carbono: 55 % — 200 g"_s)) << lines.join(u'\n').toStdString();

    const QByteArray bytes = Saved(*report, "composition_a4.pdf");
    EXPECT_EQ(bytes.size(), 78199);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              "1008859af5cab015b2f3fcdaf06cfe69ad1ada93a626641e2c98121fa4882406");
}

// The session's results and notes make the report: the same entry calculated by another method
// prints that method's section under its bold heading, and not the program's own chain.
TEST_F(ReportComposition, TheMethodSectionAndNotesComeFromTheSession)
{
    TAssessmentSession session = WorkedExample();
    TAssessmentEntry entry = session.Entry();
    entry.Choice.Method = emMifflinStJeor;
    entry.Notes = u"Primera línea\nSegunda línea"_s;
    session.SetEntry(entry);
    session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice));
    const std::unique_ptr<TPatientReport> report =
        ComposePatientReport(session, PaperAndTexts(TReportPaper::A4, TReportTexts::Corrected), kMoment);
    const QStringList lines = report->Sheet().PRText1->GetLines();
    ASSERT_GE(lines.size(), 15);
    EXPECT_FALSE(lines.join(u'\n').contains(u"no aplica"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(u"Método: Mifflin-St Jeor"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"Primera línea"_s));
    EXPECT_TRUE(lines.contains(u"Segunda línea"_s));
    QStringList headings;
    for (int n = 1; const auto* heading = report->Page().findChild<TPRLabel*>(u"PRHeading%1"_s.arg(n)); ++n) {
        EXPECT_TRUE(heading->FontBold());
        headings << heading->Caption();
    }
    EXPECT_EQ(headings, (QStringList{u"Medidas"_s, u"Energía y macronutrientes"_s, u"Índices"_s,
                                     u"Recomendaciones"_s, u"Firma y sello"_s}));
}

} // namespace
