// The report window tests' programs: an assessment window with the worked example typed, the
// dialog seams answered and recorded, the report window's components by their design names and
// what the independent readers say about a saved report.
#pragma once

#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "report_settings_scope.h"
#include "file_size_limit.h"
#include "find_component.h"
#include "report_texts.h"
#include "report_window.h"
#include "test_folder.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"
#include "pdf_word_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>


#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// What the readers say about a saved report.
struct SavedReport {
    std::string Bytes;
    std::string Info;
    std::string Text;
    std::string Images;
};

inline SavedReport ReadBack(const fs::path& path)
{
    const std::string quoted = "'" + path.string() + "'";
    const ToolResult qpdf = RunTool("qpdf --check " + quoted);
    EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
    const ToolResult info = RunTool("pdfinfo " + quoted);
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    const ToolResult text = RunTool("pdftotext -layout " + quoted + " -");
    EXPECT_EQ(text.ExitCode, 0) << text.Output;
    const ToolResult images = RunTool("pdfimages -list " + quoted);
    EXPECT_EQ(images.ExitCode, 0) << images.Output;
    return {ReadBytes(path), info.Output, text.Output, images.Output};
}

// The report window's components, found by their design names.
struct ReportParts {
    TPRPage* PRPage1;
    TPRLayoutPanel* PRLayoutPanel1;
    TPRLabel* PRLabel1;
    TPRLabel* PRLabel2;
    TPRLabel* PRLabel3;
    TPRText* PRText1;
    TPRImage* PRImage1;
    TPRLabel* PRLabel4;
    TPRLabel* PRLabel5;
    QPushButton* Button1;
    TSaveDialog* SaveDialog1;
    TPReport* PReport1;
};

inline ReportParts PartsOf(TForm2* window)
{
    return {Find<TPRPage>(window, "PRPage1"),    Find<TPRLayoutPanel>(window, "PRLayoutPanel1"),
            Find<TPRLabel>(window, "PRLabel1"),  Find<TPRLabel>(window, "PRLabel2"),
            Find<TPRLabel>(window, "PRLabel3"),  Find<TPRText>(window, "PRText1"),
            Find<TPRImage>(window, "PRImage1"),  Find<TPRLabel>(window, "PRLabel4"),
            Find<TPRLabel>(window, "PRLabel5"),  Find<QPushButton>(window, "Button1"),
            Find<TSaveDialog>(window, "SaveDialog1"), Find<TPReport>(window, "PReport1")};
}

// The line of the text that contains `piece`, without its line break.
inline std::string LineWith(const std::string& text, const std::string& piece)
{
    const std::size_t at = text.find(piece);
    if (at == std::string::npos)
        return "<missing: " + piece + ">";
    const std::size_t begin = text.rfind('\n', at) + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

// A folder or file that even the superuser cannot write: read-only mode and, for root, the
// immutable attribute. Usable() is false where neither takes effect.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(fs::path path) : FPath(std::move(path)), FFolder(fs::is_directory(FPath))
    {
        fs::permissions(FPath, FFolder ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_read);
        if (geteuid() == 0)
            FImmutable = RunTool("chattr +i '" + FPath.string() + "'").ExitCode == 0;
    }
    ~ReadOnlyPath()
    {
        if (FImmutable)
            RunTool("chattr -i '" + FPath.string() + "'");
        fs::permissions(FPath, FFolder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    bool Usable() const { return geteuid() != 0 || FImmutable; }

private:
    fs::path FPath;
    bool FFolder;
    bool FImmutable = false;
};

class ReportWindow : public ::testing::Test {
protected:
    // The original layout's paper and texts, which these tests describe.
    ReportSettingsScope Design{DesignReportSettings()};
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = FreshTestFolder("report_window");

        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString& fileName, const QString& suffix) {
            ProposedNames.push_back(fileName);
            ProposedSuffix = suffix;
            if (SaveAnswers.empty())
                return SaveAnswer;
            const std::optional<QString> answer = SaveAnswers.front();
            SaveAnswers.pop_front();
            return answer;
        };
        Dialogs().Ask = [this](QWidget*, const QString& text) {
            // The design's split totals 90 %: "&PDF" asks, and the tests go on.
            if (text.startsWith(u"Los porcentajes suman"_s))
                return true;
            Questions.push_back(text);
            // "No" brings the dialog back; unless the test says otherwise, it is then cancelled.
            if (!ReplaceAnswer && SaveAnswers.empty())
                SaveAnswers.push_back(std::nullopt);
            return ReplaceAnswer;
        };
        Dialogs().OpenFile = [this](const QString& path) {
            Opened.push_back(path);
            return true;
        };
        SetClockForTesting([] { return 42284.6257264583; });
        Form = std::make_unique<TForm1>();
        // "&PDF" calculates before it composes, so every report starts from valid inputs.
        EnterWorkedExample();
    }
    void TearDown() override { SetClockForTesting({}); }

    template <class T = QLineEdit>
    T* In(const char* name) { return Find<T>(Form.get(), name); }
    QRadioButton* Radio(const char* name) { return In<QRadioButton>(name); }

    // Clicks a button under the application's error handler, as the event loop would.
    static void Click(QAbstractButton* button)
    {
        RunGuarded([button] {
            button->click();
            return true;
        });
    }

    // The worked example: a woman of 160 cm, 30 years, 8 hours of sleep and 60 kg.
    void EnterWorkedExample()
    {
        In("Edit1")->setText(u"Ana"_s);
        In("Edit2")->setText(u"160"_s);
        In("Edit3")->setText(u"30"_s);
        In("Edit4")->setText(u"8"_s);
        In("Edit8")->setText(u"60"_s);
        Radio("RadioButton1")->setChecked(true);
        Radio("RadioButton3")->setChecked(true);
        Radio("RadioButton6")->setChecked(true);
        In("Edit5")->setText(u"55"_s);
        In("Edit6")->setText(u"15"_s);
        In("Edit7")->setText(u"20"_s);
    }

    // "&PDF": the report window it opened.
    TForm2* OpenReport()
    {
        TForm2* before = Form2;
        Click(In<QPushButton>("Button3"));
        EXPECT_NE(Form2.data(), before) << "no new report window";
        return Form2;
    }

    // "&Crear PDF" of the report window, saving to `name` in the test's folder.
    void Save(TForm2* report, const std::string& name)
    {
        SaveAnswer = QString::fromStdString((Folder / name).string());
        Click(PartsOf(report).Button1);
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The memo's text, then "&PDF".
    TForm2* OpenReportWithNotes(const QString& notes)
    {
        In<QPlainTextEdit>("Memo1")->setPlainText(notes);
        return OpenReport();
    }

    // "&PDF", with a file of other bytes already at `target` and "Sí" to replacing it.
    TForm2* OpenReportOverAnEarlierFile(const fs::path& target)
    {
        std::ofstream(target, std::ios::binary) << "earlier report";
        ReplaceAnswer = true;
        return OpenReport();
    }

    // "No se pudo guardar «<the file in the test's folder>»...": the Spanish failure box.
    void ExpectSaveFailure(const QString& error, const std::string& name, const QString& says) const
    {
        EXPECT_TRUE(error.startsWith(u"No se pudo guardar «"_s + PathIn(name) + u"»"_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(says)) << error.toStdString();
    }

    QString PathIn(const std::string& name) const { return QString::fromStdString((Folder / name).string()); }

    fs::path Folder;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    std::vector<QString> ProposedNames;
    QString ProposedSuffix;
    // The save dialog's answer; SaveAnswers, while not empty, answer first, one per dialog.
    std::optional<QString> SaveAnswer;
    std::deque<std::optional<QString>> SaveAnswers;
    std::vector<QString> Questions;
    bool ReplaceAnswer = false;
    std::vector<QString> Opened;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};
