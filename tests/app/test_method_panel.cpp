// The method column of the assessment window: choosing a named equation, its results and the
// grams that follow them, the remembered choice, refusals framed like the other fields, a visit
// that keeps and restores its method, and the report's section "Método y medidas".
#include "assessment_window.h"
#include "dialogs.h"
#include "method_panel.h"
#include "report_window.h"
#include "PReport.h"
#include "pdf_tools.h"
#include "pdf_word_boxes.h"
#include "PdfClock.h"
#include "patient_panel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class MethodPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Form = std::make_unique<TForm1>();
    }

    // The worked example's woman: 160 cm, 30 years, 8 hours of sleep, 60 kg, slim, light activity.
    static void EnterWorkedExample(TForm1& form)
    {
        // The design's worked example, its split 55/15/20 included.
        for (const auto& [field, text] : {std::pair{"Edit1", "Ana"}, {"Edit2", "160"}, {"Edit3", "30"},
                                          {"Edit4", "8"}, {"Edit8", "60"}, {"Edit5", "55"}, {"Edit6", "15"},
                                          {"Edit7", "20"}})
            form.findChild<QLineEdit*>(QLatin1String(field))->setText(QString::fromUtf8(text));
    }
    static QString Label(const TForm1& form, const char* name)
    {
        return form.findChild<QLabel*>(QLatin1String(name))->text();
    }

    template <class T>
    T* Find(const char* name) const
    {
        T* found = Form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The user picks a method from the list.
    void ChooseMethod(TEnergyMethod method)
    {
        auto* combo = Find<QComboBox>("MethodCombo");
        combo->setCurrentIndex(method);
        emit combo->activated(method);
    }

    QString Text(const char* label) const { return Find<QLabel>(label)->text(); }
    static QString Local(QString text) { return text.replace(u'.', QLocale::system().decimalPoint()); }
    static QString Sep(QString text) { return text.replace(u'#', QLocale::system().decimalPoint()); }

    TDialogsOverride RestoreDialogs;
    std::vector<QString> Messages;
    std::unique_ptr<TForm1> Form;
};

TEST_F(MethodPanel, MifflinStJeorForTheWorkedExampleGivesItsRestingEnergyAndTheGramsFollowTheTotal)
{
    auto* combo = Find<QComboBox>("MethodCombo");
    ASSERT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), u"Factorial sobre peso ideal (programa)"_s);
    EXPECT_EQ(combo->currentIndex(), 0);
    EnterWorkedExample(*Form);
    ChooseMethod(emMifflinStJeor);
    Form->Button1Click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();

    EXPECT_EQ(Text("MethodNameLabel"), u"Mifflin-St Jeor (1990)"_s);
    EXPECT_EQ(Text("RestingEnergyLabel"), u"1289 kcal/día"_s);
    EXPECT_EQ(Text("PalLabel"), Local(u"1.40"_s));
    // 1289 * 1.4 = 1804.6; the grams of 55/15/20: 248.13, 67.67, 40.1.
    EXPECT_EQ(Text("TotalEnergyLabel"), u"1805 kcal/día"_s);
    EXPECT_EQ(Label(*Form, "Label24"), Local(u"248.13"_s));
    EXPECT_EQ(Label(*Form, "Label25"), Local(u"67.67"_s));
    EXPECT_EQ(Label(*Form, "Label26"), Local(u"40.1"_s));
    EXPECT_EQ(Label(*Form, "Label17"), u"no aplica"_s);
    EXPECT_EQ(Label(*Form, "Label13"), Local(u"52.24 kg"_s));
    EXPECT_EQ(Text("HealthyRangeLabel"), Local(u"47.4 a 63.7 kg (IMC 18.5 a 24.9)"_s));
    EXPECT_NEAR(Termo, 1804.6, 1e-9);

    // Remembered for the next assessment, in this window and in a new one.
    Form->FormCreate();
    EXPECT_EQ(combo->currentIndex(), emMifflinStJeor);
    TForm1 next;
    EXPECT_EQ(next.findChild<QComboBox*>(u"MethodCombo"_s)->currentIndex(), emMifflinStJeor);
    ChooseMethod(emDesign);
}

// The PAL multiplies an equation's resting energy: with the program's own method it does not
// apply, and what was left in its field is not kept with the visit.
TEST_F(MethodPanel, ThePalAppliesToTheEquationsAlone)
{
    EnterWorkedExample(*Form);
    ChooseMethod(emMifflinStJeor);
    auto* pal = Find<QLineEdit>("PalEdit");
    EXPECT_TRUE(pal->isEnabled());
    pal->setText(u"1.8"_s);
    ASSERT_TRUE(Form->CalculateCurrent());
    EXPECT_EQ(Form->MethodPanel().ReadChoice().Pal, 1.8);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"2320 kcal/día"_s); // 1289 × 1.8 = 2320.2

    ChooseMethod(emDesign);
    EXPECT_FALSE(pal->isEnabled());
    EXPECT_FALSE(Form->MethodPanel().ReadChoice().Pal.has_value());
    ASSERT_TRUE(Form->CalculateCurrent());
    EXPECT_EQ(VisitFromWindow(*Form, QDateTime(QDate(2026, 12, 15), QTime(11, 0))).Pal, std::nullopt);
    // A new window starting on the program's method has it off from the start.
    TForm1 other;
    EXPECT_FALSE(other.findChild<QLineEdit*>(u"PalEdit"_s)->isEnabled());
}

TEST_F(MethodPanel, GoalAndMeasuresShowTheirClassesAndTheFloor)
{
    EnterWorkedExample(*Form);
    ChooseMethod(emMifflinStJeor);
    auto* goal = Find<QComboBox>("GoalCombo");
    goal->setCurrentIndex(goPerder);
    EXPECT_EQ(Find<QLineEdit>("AdjustmentEdit")->text(), u"-500"_s);
    Find<QLineEdit>("AdjustmentEdit")->setText(u"-1500"_s);
    Find<QLineEdit>("WaistEdit")->setText(u"80"_s);
    Find<QLineEdit>("HipEdit")->setText(u"100"_s);
    Form->Button1Click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    // 1804.6 - 1500 is below the resting 1289: the goal takes 1289, -0.47 kg a week.
    EXPECT_EQ(Text("GoalEnergyLabel"), Local(u"1289 kcal/día (-0.47 kg por semana)"_s));
    EXPECT_FALSE(Text("FloorNoteLabel").isEmpty());
    EXPECT_EQ(Text("WaistToHeightLabel"), Local(u"0.50 (riesgo aumentado)"_s));
    EXPECT_EQ(Text("WaistToHipLabel"), Local(u"0.80 (normal)"_s));
    EXPECT_EQ(Text("WaistClassLabel"), Local(u"80.0 cm (normal)"_s));
    EXPECT_NEAR(Termo, 1289, 1e-9);
    // The report's section names the goal and the floor, and keeps every measure with its class.
    const QStringList report = Form->MethodPanel().ReportLines();
    for (const QString& line : {u"Objetivo: perder peso, ajuste -1500 kcal/día: 1289 kcal/día (-0.47 kg por semana), "
                                u"sin bajar de la energía en reposo"_s,
                                u"Cintura: 80.0 cm (normal)"_s, u"Cadera: 100.0 cm"_s,
                                u"Cintura/estatura: 0.50 (riesgo aumentado)"_s, u"Cintura/cadera: 0.80 (normal)"_s})
        EXPECT_TRUE(report.contains(Local(line))) << Local(line).toStdString() << "\n"
                                                  << report.join(u'\n').toStdString();
    ChooseMethod(emDesign);
}

TEST_F(MethodPanel, RefusalsNameTheFieldAndItsRangeOrWhatIsMissing)
{
    struct Case {
        TEnergyMethod Method;
        const char* Field;
        const char* Text;
        const char* Age;
        QString Message;
    };
    SetClockForTesting([] { return DateTimeValue(QDateTime(QDate(2026, 3, 10), QTime(9, 30))); });
    const Case cases[] = {
        {emDesign, "WaistEdit", "20", "30", Sep(u"Cintura: escriba un número de 30 a 250 cm, por ejemplo 84#5."_s)},
        {emDesign, "BodyFatEdit", "71", "30",
         Sep(u"Grasa corporal: escriba un número de 3 a 70 %, por ejemplo 28#5."_s)},
        {emMifflinStJeor, "PalEdit", "3", "30", Sep(u"PAL: escriba un número de 1#00 a 2#50, por ejemplo 1#60."_s)},
        {emKatchMcArdle, "WaistEdit", "", "30",
         u"Katch-McArdle: falta el porcentaje de grasa corporal medido (por ejemplo por bioimpedancia). "
         u"Escríbalo en «Grasa corporal» o elija otro método."_s},
        {emHenry, "WaistEdit", "", "12",
         u"Henry (Oxford 2005): la ecuación vale desde los 18 años, y la edad es 12 años. "
         u"Para esta edad elija IOM 2005 (EER, 3 a 18 años)."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        Form = std::make_unique<TForm1>();
        EnterWorkedExample(*Form);
        Find<QLineEdit>("Edit3")->setText(QLatin1String(c.Age));
        // A child's age comes from the birth date: 12 years and a half on 10/03/2026.
        if (QLatin1String(c.Age) == "12")
            Form->PatientPanel().BirthDateEdit()->setText(u"10/09/2013"_s);
        ChooseMethod(c.Method);
        Find<QLineEdit>(c.Field)->setText(QLatin1String(c.Text));
        Messages.clear();
        Form->Button1Click();
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages.front(), c.Message);
        EXPECT_FALSE(Form->ResultsCurrent());
        EXPECT_EQ(Label(*Form, "Label17"), QString());
        const bool framed = !QString::fromLatin1(c.Text).isEmpty();
        EXPECT_EQ(Find<QFrame>("MethodMarker")->isVisibleTo(Form.get()), framed);
    }
    SetClockForTesting({});
    ChooseMethod(emDesign);
}

TEST_F(MethodPanel, AVisitKeepsItsMethodAndMeasuresAndTheReportNamesThem)
{
    EnterWorkedExample(*Form);
    ChooseMethod(emMifflinStJeor);
    Find<QLineEdit>("WaistEdit")->setText(u"80"_s);
    ASSERT_TRUE(Form->CalculateCurrent());
    const TVisit visit = VisitFromWindow(*Form, QDateTime(QDate(2026, 12, 15), QTime(11, 0)));
    EXPECT_EQ(visit.Method, u"mifflin_st_jeor"_s);
    EXPECT_EQ(visit.Waist, 80.0);
    EXPECT_FALSE(visit.Hip);
    EXPECT_NEAR(visit.DailyEnergy, 1804.6, 1e-9);
    EXPECT_NEAR(visit.CarbGrams, 248.1325, 1e-9);

    TForm2* report = ComposeReport(*Form);
    const QStringList lines = report->findChild<TPRText*>(u"PRText1"_s)->GetLines();
    // The heading stands on a bold label of its own over the block's line, which is blank.
    const QStringList expected = {
        QString(),
        u"Método: Mifflin-St Jeor (1990) — Am J Clin Nutr 1990;51:241-7"_s,
        u"Energía en reposo: 1289 kcal/día"_s,
        Local(u"Nivel de actividad física (PAL): 1.40"_s),
    };
    const qsizetype at = lines.indexOf(expected[1]) - 1;
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.mid(at, expected.size()), expected) << lines.join(u'\n').toStdString();
    for (const QString& line : {u"Energía total: 1805 kcal/día"_s, u"Objetivo: mantener el peso, con la energía total"_s,
                                Local(u"Peso saludable para la estatura: 47.4 a 63.7 kg (IMC 18.5 a 24.9)"_s),
                                Local(u"Cintura: 80.0 cm — normal"_s), Local(u"Cintura/estatura: 0.50 — riesgo aumentado"_s)})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    const auto* heading = report->findChild<TPRLabel*>(u"PRHeading2"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->Caption(), u"Energía y macronutrientes"_s);
    EXPECT_TRUE(heading->FontBold());

    // A new window with the program's method shows the visit as it was chosen and measured.
    ChooseMethod(emDesign);
    TForm1 other;
    other.ShowVisitFields(TPatient{0, u"Ana"_s, true, {}, {}}, visit);
    EXPECT_EQ(other.findChild<QComboBox*>(u"MethodCombo"_s)->currentIndex(), emMifflinStJeor);
    EXPECT_EQ(other.findChild<QLineEdit*>(u"WaistEdit"_s)->text(), u"80"_s);
    EXPECT_EQ(other.findChild<QLabel*>(u"RestingEnergyLabel"_s)->text(), u"1289 kcal/día"_s);
    EXPECT_EQ(Label(other, "Label24"), Local(u"248.13"_s));
    EXPECT_EQ(Label(other, "Label17"), u"no aplica"_s);
    // Opening a visit does not change the method remembered for the next assessment.
    EXPECT_EQ(TMethodPanel::RememberedMethod(), emDesign);

    // The program's method without goal or measures adds nothing to the report.
    TForm1 plain;
    EnterWorkedExample(plain);
    ASSERT_TRUE(plain.CalculateCurrent());
    EXPECT_TRUE(plain.MethodPanel().ReportLines().isEmpty());
}

// Every method's whole name shows in the closed box and in its list, the longest one included.
TEST_F(MethodPanel, TheMethodBoxShowsEveryNameWhole)
{
    Form->show();
    auto* combo = Find<QComboBox>("MethodCombo");
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        // The style's own frame and arrow around the text, as the box paints itself.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        const int needed = metrics.horizontalAdvance(combo->itemText(i));
        widest = std::max(widest, needed);
        EXPECT_GE(field.width(), needed) << combo->itemText(i).toStdString();
        EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->itemText(i).toStdString();
    }
    EXPECT_EQ(combo->itemText(emDesign), u"Factorial sobre peso ideal (programa)"_s);
    EXPECT_EQ(widest, metrics.horizontalAdvance(combo->itemText(emDesign)));
    // And the box lies inside the method's column, which stands beside the designed controls.
    const auto* panel = Find<QWidget>("MethodPanel");
    const QRect inPanel(combo->mapTo(panel, QPoint(0, 0)), combo->size());
    EXPECT_LE(inPanel.right(), panel->width());
    EXPECT_GE(panel->x(), 566);

    combo->showPopup();
    QAbstractItemView* list = combo->view();
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    combo->hidePopup();
    combo->setCurrentIndex(emDesign);
}

// The report saved as a PDF file: the energy section's heading in the bold font on the body's
// line grid; under the program's own method its chain and ideal weight, and no PAL.
TEST_F(MethodPanel, TheSavedReportHeadsTheSectionInBold)
{
    const std::filesystem::path folder = std::filesystem::path(ORVANTA_TEST_TMP) / "method_report";
    std::filesystem::create_directories(folder);
    auto save = [&](TForm1& form, const char* name) {
        const std::filesystem::path file = folder / name;
        std::filesystem::remove(file);
        Dialogs().GetSaveFileName = [file](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(file.string());
        };
        Dialogs().Ask = [](QWidget*, const QString&) { return true; }; // the 90 % split
        TForm2* report = ComposeReport(form);
        report->Button1Click();
        EXPECT_TRUE(std::filesystem::exists(file)) << name;
        EXPECT_EQ(RunTool("qpdf --check '" + file.string() + "'").ExitCode, 0) << name;
        return file;
    };

    EnterWorkedExample(*Form);
    ChooseMethod(emMifflinStJeor);
    Find<QLineEdit>("WaistEdit")->setText(u"84"_s);
    ASSERT_TRUE(Form->CalculateCurrent());
    const std::filesystem::path withSection = save(*Form, "mifflin.pdf");
    // MuPDF's structured text names the font of every line.
    const std::string stext = RunTool("mutool draw -q -F stext -o - '" + withSection.string() + "' 1").Output;
    const auto fontOf = [&stext](const std::string& start) {
        // The line's characters, one <char c="…"/> each, under the <font name="…"> they print in.
        std::string text;
        std::string font;
        static const std::regex item(R"re(<font name="([^"]+)"|<char [^>]*c="([^"]*)"|</line>)re");
        std::string lineFont;
        for (auto it = std::sregex_iterator(stext.begin(), stext.end(), item); it != std::sregex_iterator(); ++it) {
            if ((*it)[1].matched) {
                font = (*it)[1];
            } else if ((*it)[2].matched) {
                if (text.empty())
                    lineFont = font;
                // Letters beyond ASCII come as character references ("&#xe9;").
                const std::string c = (*it)[2];
                if (c.rfind("&#x", 0) == 0)
                    text += QString(QChar(std::stoi(c.substr(3), nullptr, 16))).toStdString();
                else
                    text += c == "&amp;" ? std::string("&") : c;
            } else {
                if (text.rfind(start, 0) == 0)
                    return lineFont;
                text.clear();
            }
        }
        return std::string("(no line ") + start + ")";
    };
    EXPECT_EQ(fontOf("Energía y macronutrientes"), "Helvetica-Bold");
    EXPECT_EQ(fontOf("Método: Mifflin-St Jeor"), "Helvetica");
    EXPECT_EQ(fontOf("Cintura: 84"), "Helvetica");
    const std::string fonts = RunTool("pdffonts '" + withSection.string() + "'").Output;
    EXPECT_NE(fonts.find("Helvetica-Bold"), std::string::npos) << fonts;
    // On the body's grid: 14 points above the method's line, at the same left edge.
    const std::vector<WordBox> words = WordBoxes(withSection, 1);
    const auto box = [&words](const QString& first, const QString& second) {
        for (std::size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i].Text == first && words[i + 1].Text == second)
                return words[i].Box;
        ADD_FAILURE() << first.toStdString() << " " << second.toStdString();
        return QRectF();
    };
    const QRectF heading = box(u"Energía"_s, u"y"_s);
    const QRectF method = box(u"Método:"_s, u"Mifflin-St"_s);
    EXPECT_NEAR(heading.left(), method.left(), 0.01);
    EXPECT_NEAR(method.bottom() - heading.bottom(), 14, 0.5);

    ChooseMethod(emDesign); // remembered for the next window
    TForm1 plain;
    EnterWorkedExample(plain);
    ASSERT_TRUE(plain.CalculateCurrent());
    const std::filesystem::path without = save(plain, "programa.pdf");
    const std::string text = RunTool("pdftotext '" + without.string() + "' -").Output;
    EXPECT_EQ(text.find("PAL"), std::string::npos) << text;
    EXPECT_NE(text.find("Peso ideal (fórmula del programa)"), std::string::npos) << text;
}

} // namespace
