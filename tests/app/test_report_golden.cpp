// The whole worked-example report file, pinned byte for byte: the assessment window filled and
// calculated, the report window composed from it by "&PDF", "&Crear PDF" printing through the
// report driver and saving. Any change to the bytes of the file shows up here, so speed work on
// the writer can prove that it changed nothing. The original layout's file (its paper and texts,
// which a clinic may keep) and a new installation's (A4, corrected texts) are each pinned.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "report_settings_scope.h"
#include "report_window.h"
#include "worked_example_entry.h"
#include "PReport.h"

#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// The date line and the result numbers follow the regional settings, which Qt reads from the
// environment once, on first use. The program pins a Spanish session (the one the product is
// made for, with its decimal comma) before main() creates the application, so the file is the
// same on every machine whatever locale the developer runs.
const bool kLocalePinned = [] {
    setenv("LANG", "es_ES.UTF-8", 1);
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    return true;
}();

// 7 October 2015, 15:01:02.
constexpr TDateTime kMoment = 42284.6257264583;

int RunTool(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ReportGoldenBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kLocalePinned);
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        SetClockForTesting([] { return kMoment; });
        SetRandomForTesting([](std::uint32_t) { return 0u; });
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString&, const QString&) {
            return std::optional<QString>(QString::fromStdString(File.string()));
        };
        const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "report_golden";
        fs::create_directories(folder);
        // One file per test: ctest runs the tests of this program side by side.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        File = folder / (std::string(test->test_suite_name()) + "." + test->name() + ".pdf");
        fs::remove(File);
    }
    void TearDown() override
    {
        SetClockForTesting({});
        SetRandomForTesting({});
    }

    // The assessment window with the worked example entered and calculated, and the report
    // window that the "&PDF" command composes from it.
    TForm2* ComposeWorkedExample()
    {
        Form = std::make_unique<TForm1>();
        EnterWorkedExample(*Form);
        Form->Button1Click();
        // The design's split totals 90 %: "&PDF" asks, and the design's example goes on.
        Dialogs().Ask = [this](QWidget*, const QString& question) {
            Questions.push_back(question);
            return true;
        };
        Form->Button3Click();
        EXPECT_EQ(Questions, std::vector<QString>{u"Los porcentajes suman 90 %. ¿Continuar?"_s});
        return Form2.data();
    }

    // The saved file's bytes, once the independent readers have opened it.
    std::string ReadCheckedFile()
    {
        std::string output;
        EXPECT_EQ(RunTool("qpdf --check '" + File.string() + "'", &output), 0) << output;
        EXPECT_EQ(RunTool("pdfinfo '" + File.string() + "'", &output), 0) << output;
        EXPECT_EQ(RunTool("pdftotext -layout '" + File.string() + "' -", &output), 0) << output;
        // The patient's line of either texts ("Nombre del Paciente: Ana" in the original ones).
        EXPECT_NE(output.find("Paciente: Ana"), std::string::npos) << output;
        return ReadBytes(File);
    }

    static std::string Sha256(const std::string& bytes)
    {
        return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }

    fs::path File;
    std::vector<QString> Errors;
    std::vector<QString> Questions;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};

// The original layout: its paper, its texts and the locale's date.
class ReportGolden : public ReportGoldenBase {
protected:
    ReportSettingsScope Design{DesignReportSettings()};
};

// A new installation's report: A4 and the corrected texts, no clinic set.
class ReportGoldenA4 : public ReportGoldenBase {
protected:
    ReportSettingsScope Fresh{TReportSettings{}};
};

TEST_F(ReportGolden, WorkedExampleFileIsUnchangedToTheByte)
{
    ASSERT_EQ(QLocale::system().name(), u"es_ES"_s) << "the locale must be pinned before the application starts";

    TForm2* report = ComposeWorkedExample();
    ASSERT_NE(report, nullptr);
    // The inputs of the file, checked on their own so that a failure says which one moved.
    EXPECT_EQ(report->findChild<TPRLabel*>(u"PRLabel2"_s)->Caption(), u"Nombre del Paciente: Ana"_s);
    EXPECT_EQ(report->findChild<TPRLabel*>(u"PRLabel3"_s)->Caption(), u"7/10/15 15:01:02"_s);
    const QStringList& lines = report->findChild<TPRText*>(u"PRText1"_s)->GetLines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[2].endsWith(u"Peso ideal:              52,24 kg"_s)) << lines[2].toStdString();
    EXPECT_EQ(lines[5], u"Hidratos de Carbono:     55   ----  199,92"_s);

    report->Button1Click();
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    ASSERT_TRUE(fs::exists(File));
    const std::string bytes = ReadCheckedFile();
    EXPECT_EQ(bytes.size(), 77313u);
    EXPECT_EQ(Sha256(bytes), "a276e70853eac1330136df731c189d0fcbd23e45a550f50a2be31b47fc7cb940");
}

// The same page printed three times into one document through the report window's driver: the
// later pages go through whatever the page and the writer keep from the first.
TEST_F(ReportGolden, ThreePagesOfTheWorkedExampleAreUnchangedToTheByte)
{
    TForm2* report = ComposeWorkedExample();
    ASSERT_NE(report, nullptr);
    TPReport& driver = *report->findChild<TPReport*>(u"PReport1"_s);
    TPRPage* page = report->findChild<TPRPage*>(u"PRPage1"_s);
    driver.SetFileName(File.string());
    driver.BeginDoc();
    for (int i = 0; i < 3; ++i)
        driver.Print(page);
    driver.EndDoc();

    const std::string bytes = ReadCheckedFile();
    EXPECT_EQ(bytes.size(), 80021u);
    EXPECT_EQ(Sha256(bytes), "89d5a430bba3791753592b5eb1b20bde00023901afd99051d0fda8420dd82cad");
}

TEST_F(ReportGoldenA4, WorkedExampleFileIsUnchangedToTheByte)
{
    TForm2* report = ComposeWorkedExample();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->findChild<TPRLabel*>(u"PRLabel2"_s)->Caption(), u"Informe de valoración nutricional"_s);
    const QStringList& lines = report->findChild<TPRText*>(u"PRText1"_s)->GetLines();
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[0], u"Paciente: Ana"_s);
    EXPECT_EQ(lines[2], u"Fecha de la visita: 7/10/2015 15:01"_s);
    EXPECT_TRUE(lines.contains(u"Requerimiento calórico: 1191 kcal/día"_s)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"Hidratos de carbono: 55 % — 200 g"_s)) << lines.join(u'\n').toStdString();

    report->Button1Click();
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    ASSERT_TRUE(fs::exists(File));
    const std::string bytes = ReadCheckedFile();
    std::string info;
    RunTool("pdfinfo '" + File.string() + "'", &info);
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_EQ(bytes.size(), 78199u);
    EXPECT_EQ(Sha256(bytes), "1008859af5cab015b2f3fcdaf06cfe69ad1ada93a626641e2c98121fa4882406");
}

// The worked example streamed from its first page, as a report past fifty pages is written: its
// objects come in the order they were finished, and every reader sees the whole file's page in it
// (words and their boxes, images, fonts, the page rendered). Pinned byte for byte as well.
TEST_F(ReportGolden, WorkedExampleStreamedShowsTheWholeFileAndIsUnchangedToTheByte)
{
    TForm2* report = ComposeWorkedExample();
    ASSERT_NE(report, nullptr);
    TPReport& driver = *report->findChild<TPReport*>(u"PReport1"_s);
    TPRPage* page = report->findChild<TPRPage*>(u"PRPage1"_s);
    const fs::path whole = fs::path(File).replace_extension(".whole.pdf");
    for (const auto& [path, streamAfter] : {std::pair{whole, -1}, std::pair{File, 0}}) {
        driver.SetStreamAfterPages(streamAfter);
        driver.SetFileName(path.string());
        driver.BeginDoc();
        driver.Print(page);
        EXPECT_EQ(driver.IsStreaming(), streamAfter == 0);
        driver.EndDoc();
    }
    const std::string bytes = ReadCheckedFile();
    EXPECT_EQ(ReadBytes(whole).size(), 77313u);
    EXPECT_NE(bytes, ReadBytes(whole));

    // Each reader's report of a file, "FILE" standing for its path.
    const auto seen = [](const fs::path& path, const std::string& reader) {
        std::string command = reader;
        command.replace(command.find("FILE"), 4, "'" + path.string() + "'");
        std::string output;
        EXPECT_EQ(RunTool(command, &output), 0) << command << "\n" << output;
        return output;
    };
    for (const std::string reader : {"pdftotext -bbox FILE -", "pdfimages -list FILE", "pdffonts FILE",
                                     "pdftoppm -r 40 -png FILE", "mutool draw -r 40 -F png -o - FILE",
                                     "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r40 -sOutputFile=- FILE"})
        EXPECT_EQ(seen(File, reader), seen(whole, reader)) << reader;
    std::string output;
    EXPECT_EQ(RunTool("mutool draw -o /dev/null '" + File.string() + "'", &output), 0) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    EXPECT_EQ(RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + File.string() + "'", &output), 0) << output;
    EXPECT_EQ(output, "");

    EXPECT_EQ(bytes.size(), 77313u);
    EXPECT_EQ(Sha256(bytes), "571661d8b2a4b762ad6d5851e1269924d2e6f55de60efd23150cb47766d0f27b");
}

} // namespace
