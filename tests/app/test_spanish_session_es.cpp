// The program in a Spanish desktop session (this test program runs with LANG=es_ES.UTF-8): results
// and the report's date follow the regional settings, the PDF's own numbers keep the point.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "report_settings_scope.h"
#include "report_window.h"
#include "PReport.h"

#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// Runs the assessment and report windows with a comma as the system's decimal sign and checks
// where it shows. The fixture fixes the clock and replaces the dialogs with callbacks that answer
// at once or collect texts, so no test waits for a user. A test fills the fields by object name,
// calculates with the main window's Button1, opens the report with Button3, which leaves it in
// Form2, and saves it with the report's own Button1. Members are destroyed in reverse order, so
// the window goes before the strings and lists that the callbacks write to.
class SpanishSession : public ::testing::Test {
protected:
    // The original layout's paper and texts, which these tests describe.
    ReportSettingsScope Design{DesignReportSettings()};
    void SetUp() override
    {
        // A skip here ends SetUp and leaves out the test body, so Form stays null. TearDown still
        // runs, and clearing a clock that was never set does no harm.
        if (QLocale::system().decimalPoint() != u',')
            GTEST_SKIP() << "the es_ES.UTF-8 locale is not installed (scripts/setup.sh generates it)";
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        // The fraction 0.6257264583 of a day is 54062.766 seconds, that is 15:01:02 and a part of
        // a second that the expected label drops.
        SetClockForTesting([] { return 42284.6257264583; }); // 7 October 2015, 15:01:02
        // The callback reads SaveAs when the dialog is asked for, so a test must set it before the
        // click that saves.
        Dialogs().GetSaveFileName = [this](QWidget*, const QString&, const QString&) { return SaveAs; };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().Ask = [](QWidget*, const QString&) { return true; };
        Form = std::make_unique<TForm1>();
    }
    void TearDown() override { SetClockForTesting({}); }

    QLineEdit* Edit(const char* name) { return Form->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString Result(const char* name) { return Form->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // The owner selects the window, because both windows have a Button1. The name must exist
    // there: findChild gives null for an unknown one, and the lambda uses the pointer unchecked.
    void Click(const char* name, QObject* owner)
    {
        auto* button = owner->findChild<QPushButton*>(QString::fromLatin1(name));
        RunGuarded([button] {
            button->click();
            return true;
        });
    }

    QString SaveAs;
    std::vector<QString> Errors;
    std::vector<QString> Messages;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};

} // namespace

TEST_F(SpanishSession, ResultsUseTheCommaAndThePdfKeepsThePoint)
{
    Edit("Edit1")->setText(u"Ana"_s);
    Edit("Edit2")->setText(u"160"_s);
    Edit("Edit3")->setText(u"30"_s);
    Edit("Edit4")->setText(u"8"_s);
    Edit("Edit8")->setText(u"60"_s);
    Click("Button1", Form.get());

    EXPECT_EQ(Result("Label13"), u"52,24 kg"_s);
    EXPECT_EQ(Result("Label14"), u"1191,17 KCal"_s);
    EXPECT_EQ(Result("Label24"), u"199,92"_s);
    // 60 kg at 160 cm is 60 / 25600 * 10000 = 23.4375, shown as 23,44.
    EXPECT_EQ(Result("Label31"), u"23,44 Peso normal"_s);

    Click("Button3", Form.get());
    ASSERT_NE(Form2.data(), nullptr);
    auto* dateLabel = Form2->findChild<TPRLabel*>(u"PRLabel3"_s);
    EXPECT_EQ(dateLabel->Caption(), u"7/10/15 15:01:02"_s);

    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "spanish_session";
    fs::create_directories(folder);
    const fs::path file = folder / "Ana.pdf";
    // Removes the result of an earlier run, so the bytes read below can only come from this save.
    fs::remove(file);
    SaveAs = QString::fromStdString(file.string());
    Click("Button1", Form2.data());
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();

    const std::string pdf = ReadBytes(file);
    // Text keeps the regional comma; every number the writer itself formats has a point.
    EXPECT_NE(pdf.find("52,24 kg"), std::string::npos);
    EXPECT_NE(pdf.find("96 788.4 Td"), std::string::npos);
    static const std::regex pointNumber(R"(\d\.\d+ (Td|TL|Tf|l|m|re|cm))");
    EXPECT_TRUE(std::regex_search(pdf, pointNumber)) << "no fractional operand written with a point";
    // The operator and line end after the number keep report text such as "52,24 kg" from
    // matching; only an operand at the end of a drawing instruction does.
    static const std::regex commaNumber(R"(\d,\d+ (Td|TL|Tf|Tc|Tw|l|m|re|cm)\n)");
    EXPECT_FALSE(std::regex_search(pdf, commaNumber)) << "an operand was written with the regional comma";

    const ToolResult check = RunTool("qpdf --check '" + file.string() + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
}

// Qt's own buttons and dialogs speak Spanish.
TEST_F(SpanishSession, QtStandardButtonsAreInSpanish)
{
    // The translator comes first, so that the button box created next takes its texts from it.
    ASSERT_TRUE(InstallQtSpanishTranslations()) << "qtbase_es is missing (scripts/setup.sh installs it)";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // The access key's ampersand is removed, since its place in the word is not what is tested.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Cancelar"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().remove(u'&'), u"Aceptar"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'), u"Guardar"_s);
}

// The weight takes the decimal comma as typed in this session, and the report writes it the way
// the results write their numbers.
TEST_F(SpanishSession, WeightWithTheDecimalComma)
{
    QLineEdit* weight = Edit("Edit8");
    // Real key presses pass through the field's own input handling, which setText would bypass; a
    // comma refused there would be missing from the text or leave a message.
    for (const QChar c : u"62,5"_s) {
        QKeyEvent press(QEvent::KeyPress, c == u',' ? int(Qt::Key_Comma) : int(c.unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(weight, &press);
    }
    EXPECT_EQ(weight->text(), u"62,5"_s);
    EXPECT_TRUE(Messages.empty());
    // The point is accepted in this session too: 62.5 / 25600 * 10000 = 24.414, shown as 24,41,
    // the same as with the comma below.
    weight->setText(u"62.5"_s);
    Edit("Edit2")->setText(u"160"_s);
    Edit("Edit3")->setText(u"30"_s);
    Edit("Edit4")->setText(u"8"_s);
    Click("Button1", Form.get());
    EXPECT_EQ(Result("Label31"), u"24,41 Peso normal"_s);

    weight->setText(u"62,5"_s);
    Click("Button3", Form.get());
    EXPECT_EQ(Result("Label31"), u"24,41 Peso normal"_s);
    ASSERT_NE(Form2.data(), nullptr);
    const QStringList lines = Form2->findChild<TPRText*>(u"PRText1"_s)->GetLines();
    EXPECT_TRUE(lines[0].endsWith(u"Peso actual:    62,5kg"_s)) << lines[0].toStdString();
    EXPECT_TRUE(Errors.empty());
}
