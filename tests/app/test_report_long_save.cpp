// A report of more than fifty pages saved from the report window: written as it prints and put in
// place when complete, and a disk that fills up on the way is told in Spanish like any failed
// save, with the earlier file left whole.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "file_size_limit.h"
#include "find_component.h"
#include "report_settings_scope.h"
#include "report_window.h"
#include "test_folder.h"
#include "worked_example_entry.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

class ReportLongSave : public ::testing::Test {
protected:
    ReportSettingsScope Design{DesignReportSettings()};
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = FreshTestFolder("report_long_save");
        Dialogs().ShowMessage = [](QWidget*, const QString&) {};
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString&, const QString&) {
            return std::optional<QString>(QString::fromStdString(Target.string()));
        };
        // The design's split and the replacement of the earlier file: yes to both.
        Dialogs().Ask = [](QWidget*, const QString&) { return true; };

        Form = std::make_unique<TForm1>();
        EnterWorkedExample(*Form);
        // 2300 lines of notes: 63 pages on the original layout's paper.
        QStringList notes;
        for (int n = 1; n <= 2300; ++n)
            notes << u"Nota %1: caminar treinta minutos al día."_s.arg(n);
        Find<QPlainTextEdit>(Form.get(), "Memo1")->setPlainText(notes.join(u'\n'));
        Target = Folder / "largo.pdf";
        std::ofstream(Target, std::ios::binary) << "earlier report";
    }

    // "&PDF", then "&Crear PDF" under the application's error handler, as the event loop runs it.
    TForm2* OpenAndSave()
    {
        RunGuarded([this] {
            Find<QPushButton>(Form.get(), "Button3")->click();
            return true;
        });
        TForm2* report = Form2;
        if (report)
            RunGuarded([report] {
                Find<QPushButton>(report, "Button1")->click();
                return true;
            });
        return report;
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path Folder;
    fs::path Target;
    std::vector<QString> Errors;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};

TEST_F(ReportLongSave, ALongReportIsSavedWhole)
{
    TForm2* report = OpenAndSave();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(report->PageCount(), 63);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"largo.pdf"});
    RunReader("qpdf --check '" + Target.string() + "'");
    EXPECT_EQ(InfoField(RunReader("pdfinfo '" + Target.string() + "'").Output, "Pages"), "63");
    const std::string text = RunReader("pdftotext '" + Target.string() + "' -").Output;
    EXPECT_NE(text.find("Nota 2300: caminar treinta minutos al día."), std::string::npos);
    // Written as it printed: the first page right after the header, the catalog at the end.
    const std::string bytes = ReadBytes(Target);
    const std::string start = "%PDF-1.2 \r\n4 0 obj\r\n<<\r\n/Type /Page\r\n";
    EXPECT_EQ(bytes.compare(0, start.size(), start), 0) << bytes.substr(0, start.size());
    EXPECT_GT(bytes.find("/Type /Catalog"), bytes.size() / 2);
}

TEST_F(ReportLongSave, ADiskFillingUpWhileItPrintsIsToldAndKeepsTheEarlierFile)
{
    TForm2* report = nullptr;
    {
        FileSizeLimit limit(100 * 1024);
        report = OpenAndSave();
    }
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Errors.size(), 1u);
    const QString error = Errors.front();
    EXPECT_TRUE(error.startsWith(u"No se pudo guardar «"_s + QString::fromStdString(Target.string()) + u"»"_s))
        << error.toStdString();
    EXPECT_TRUE(error.contains(u"File too large"_s)) << error.toStdString();
    EXPECT_EQ(ReadBytes(Target), "earlier report");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"largo.pdf"});
    EXPECT_TRUE(report->SavedPath().isEmpty());

    // The next try, with room again, saves the report.
    Errors.clear();
    RunGuarded([report] {
        Find<QPushButton>(report, "Button1")->click();
        return true;
    });
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(InfoField(RunReader("pdfinfo '" + Target.string() + "'").Output, "Pages"), "63");
}

} // namespace
