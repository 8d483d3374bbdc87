// The program in a Spanish desktop session (this test program runs with LANG=es_ES.UTF-8): results
// and the report's date follow the regional settings, the PDF's own numbers keep the point.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "report_window.h"
#include "PReport.h"

#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

class SpanishSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QLocale::system().decimalPoint() != u',')
            GTEST_SKIP() << "the es_ES.UTF-8 locale is not installed (scripts/setup.sh generates it)";
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        SetClockForTesting([] { return 42284.6257264583; }); // 7 October 2015, 15:01:02
        Dialogs().GetSaveFileName = [this](QWidget*, const QString&, const QString&) { return SaveAs; };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Form = std::make_unique<TForm1>();
    }
    void TearDown() override { SetClockForTesting({}); }

    QLineEdit* Edit(const char* name) { return Form->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString Result(const char* name) { return Form->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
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
    EXPECT_EQ(Result("Label31"), u"23,44 Peso normal"_s);

    Click("Button3", Form.get());
    ASSERT_NE(Form2.data(), nullptr);
    auto* dateLabel = Form2->findChild<TPRLabel*>(u"PRLabel3"_s);
    EXPECT_EQ(dateLabel->Caption(), u"7/10/15 15:01:02"_s);

    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "spanish_session";
    fs::create_directories(folder);
    const fs::path file = folder / "Ana.pdf";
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
    static const std::regex commaNumber(R"(\d,\d+ (Td|TL|Tf|Tc|Tw|l|m|re|cm)\n)");
    EXPECT_FALSE(std::regex_search(pdf, commaNumber)) << "an operand was written with the regional comma";

    const ToolResult check = RunTool("qpdf --check '" + file.string() + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
}
