// The clinic report tests' programs: the worked example typed in a fresh assessment window, the
// clinic's settings, the dialog seams answered, and helpers to compose and save a report.
#pragma once

#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "find_component.h"
#include "pdf_word_boxes.h"
#include "report_settings_dialog.h"
#include "report_settings_scope.h"
#include "report_texts.h"
#include "report_window.h"
#include "test_folder.h"
#include "worked_example_entry.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// Texts for the identity fields only; whatever else TReportSettings holds keeps its defaults. Each
// call returns a fresh value, so a test can blank or change a field before passing it to Compose.
inline TReportSettings Clinic()
{
    TReportSettings clinic;
    clinic.Clinic = u"Centro de Nutrición Las Acacias"_s;
    clinic.Practitioner = u"Dra. Marta Ibáñez"_s;
    clinic.Profession = u"Dietista-nutricionista"_s;
    clinic.Registration = u"AND-00123"_s;
    clinic.Address = u"C/ Mayor 12, 41001 Sevilla"_s;
    clinic.Telephone = u"954 000 000"_s;
    clinic.Email = u"consulta@lasacacias.example"_s;
    return clinic;
}

// SetUp leaves a filled window, Compose turns it into a report under given settings, and Save
// writes that report and checks the file. Errors is never cleared between steps, so one error
// fails the check of every later Compose or Save too.
class ClinicReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = FreshTestFolder("report_clinic");
        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        // Reads SaveAnswer when the dialog is asked for, not now, so a test can set it any time
        // before the click.
        Dialogs().GetSaveFileName = [this](QWidget*, const QString&, const QString&) { return SaveAnswer; };
        Dialogs().GetOpenFileName = [this](QWidget*, const QString&) { return OpenAnswer; };
        Dialogs().Ask = [](QWidget*, const QString&) { return true; }; // replacing an earlier file
        // 7 October 2015, 15:01:02.
        SetClockForTesting([] { return 42284.6257264583; });
        // Built after the seams and the clock are in place, so even the constructor runs with
        // them.
        Form = std::make_unique<TForm1>();
        EnterWorkedExample(*Form);
    }
    // The clock is set outside the fixture and would otherwise stay frozen for the next test.
    void TearDown() override { SetClockForTesting({}); }

    static void Click(QAbstractButton* button)
    {
        RunGuarded([button] {
            button->click();
            return true;
        });
    }

    // "&PDF" under `settings` with `notes` in the memo.
    TForm2* Compose(const TReportSettings& settings, const QString& notes = {})
    {
        // Must precede the click, which composes under these settings. A second Compose destroys
        // the earlier scope before making the new one, so scopes never nest.
        Settings.emplace(settings);
        Find<QPlainTextEdit>(Form.get(), "Memo1")->setPlainText(notes);
        Click(Find<QPushButton>(Form.get(), "Button3"));
        // The message after << is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        return Form2;
    }

    // "&Crear PDF" into the test's folder; the file's path.
    fs::path Save(TForm2* report, const std::string& name)
    {
        const fs::path file = Folder / name;
        SaveAnswer = QString::fromStdString(file.string());
        Click(Find<QPushButton>(report, "Button1"));
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        // qpdf exits with 3 for mere warnings, so those fail the test as well.
        EXPECT_EQ(RunTool("qpdf --check '" + file.string() + "'").ExitCode, 0);
        return file;
    }

    // One flat colour without alpha; the suffix of `name` picks the image format, and an unknown
    // one fails the expectation.
    fs::path Picture(const std::string& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(20, 120, 60));
        const fs::path file = Folder / name;
        EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        return file;
    }

    fs::path Folder;
    std::optional<QString> SaveAnswer;
    std::optional<QString> OpenAnswer;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    TDialogsOverride RestoreDialogs;
    std::optional<ReportSettingsScope> Settings;
    // Declared last, so destroyed first, while the settings and the lists the dialog lambdas write
    // to still exist.
    std::unique_ptr<TForm1> Form;
};
