// The register window tests' program: an assessment window whose usual register is the test's
// own, the dialog seams answered and recorded, and helpers to type an assessment, click as the event
// loop would and read the register window's lists.
#pragma once

#include "application.h"
#include "patient_dates.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "find_component.h"
#include "register_session.h"
#include "register_window.h"
#include "report_window.h"
#include "test_folder.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// What the assessment window shows: every field, choice, both notes and every result.
inline QStringList Screen(QWidget* form)
{
    QStringList shown;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit8", "Edit5", "Edit6", "Edit7"})
        shown << name + u"="_s + Find<QLineEdit>(form, name)->text();
    for (int i = 1; i <= 9; ++i) {
        const QString name = u"RadioButton%1"_s.arg(i);
        shown << name + (form->findChild<QRadioButton*>(name)->isChecked() ? u" checked"_s : u""_s);
    }
    shown << u"Memo1="_s + Find<QPlainTextEdit>(form, "Memo1")->toPlainText();
    shown << u"InternalNotesMemo="_s + Find<QPlainTextEdit>(form, "InternalNotesMemo")->toPlainText();
    for (const char* name : {"Label13", "Label14", "Label15", "Label16", "Label17", "Label24", "Label25", "Label26",
                             "Label31"})
        shown << name + u"="_s + Find<QLabel>(form, name)->text();
    return shown;
}

// One assessment as typed: the texts of the fields and the radio buttons to check.
struct Assessment {
    QString Name, Height, Age, Sleep, Weight, Carb, Protein, Fat;
    const char* Sex;
    const char* Build;
    const char* Activity;
    QString Notes;
};

const Assessment kWorkedExample{u"Ana Núñez"_s, u"160"_s, u"30"_s, u"8"_s, u"60"_s, u"55"_s, u"15"_s, u"20"_s,
                                "RadioButton1", "RadioButton3", "RadioButton6", u""_s};

inline QString Local(QString text)
{
    return text.replace(u'.', QLocale::system().decimalPoint());
}

// A moment as the register's lists and the report write it: day/month/four-digit year, hours
// and two-digit minutes ("10/3/2026 9:30"), whatever the locale.
// The visit's date a report of the corrected texts prints on its line "Fecha de la visita: …";
// empty when there is none.
inline QString ReportVisitDate(QWidget* report)
{
    static const QRegularExpression date(QStringLiteral("Fecha de la visita: ([0-9/]+ [0-9:]+|[0-9/]+)"));
    for (const QString& line : report->findChild<TPRText*>(QStringLiteral("PRText1"))->GetLines())
        if (const QRegularExpressionMatch found = date.match(line); found.hasMatch())
            return found.captured(1);
    return {};
}

inline QString ShortMoment(const QDateTime& moment)
{
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(moment.date().day())
        .arg(moment.date().month())
        .arg(moment.date().year())
        .arg(moment.time().hour())
        .arg(moment.time().minute(), 2, 10, QChar(u'0'));
}

class RegisterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = FreshTestFolder("register_window");
        File = Path("registro.sqlite");

        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().Ask = [this](QWidget*, const QString& question) {
            // The design's 55/15/20 totals 90 %: that question is kept apart from the others.
            if (question.startsWith(u"Los porcentajes suman"_s)) {
                SplitQuestions.push_back(question);
                return SplitAnswer;
            }
            Questions.push_back(question);
            return Answer;
        };
        Dialogs().AskChoice = [this](QWidget*, const QString& question, const QStringList& answers, int preset) {
            Questions.push_back(question);
            Answers = answers;
            DefaultAnswer = preset;
            return ChoiceAnswer < 0 ? static_cast<int>(answers.size()) - 1 : ChoiceAnswer;
        };
        Dialogs().ChooseItem = [this](QWidget*, const QString& question, const QStringList& items) {
            Questions.push_back(question);
            Offered = items;
            return Choice;
        };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString& fileName, const QString& suffix) {
            Proposed.push_back(fileName);
            // The file types the real dialog would offer for it.
            Offers.push_back(MakeSaveFileDialog(nullptr, fileName, suffix)->nameFilters());
            return SaveAnswer;
        };
        Dialogs().GetOpenFileName = [this](QWidget*, const QString&) { return OpenAnswer; };
        SetClock(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        StartProgram();
    }
    void TearDown() override
    {
        Form.reset();
        SetClockForTesting({});
    }

    QString Path(const char* name) const { return QString::fromStdString((Folder / name).string()); }

    void SetClock(const QDateTime& moment)
    {
        const TDateTime value = DateTimeValue(moment);
        SetClockForTesting([value] { return value; });
    }

    // The program starts again: a new assessment window whose usual register is the test's file.
    void StartProgram()
    {
        Form.reset();
        Form = std::make_unique<TForm1>();
        Form->RegisterSession().SetUsual(UsualOpener(), File);
    }
    // The register the program starts on: the test's SQLite file.
    virtual TRegisterSession::TOpener UsualOpener() { return TRegisterSession::SqliteOpener(File); }

    TPatientRegister& Register() { return Form->RegisterSession().Register(); }

    template <class T = QLineEdit>
    T* In(const char* name) { return Find<T>(Form.get(), name); }

    // Clicks a button under the application's error handler, as the event loop would.
    static void Click(QPushButton* button)
    {
        RunGuarded([button] {
            button->click();
            return true;
        });
    }
    void Click(const char* name) { Click(In<QPushButton>(name)); }

    void Enter(const Assessment& a)
    {
        In("Edit1")->setText(a.Name);
        In("Edit2")->setText(a.Height);
        In("Edit3")->setText(a.Age);
        In("Edit4")->setText(a.Sleep);
        In("Edit8")->setText(a.Weight);
        In("Edit5")->setText(a.Carb);
        In("Edit6")->setText(a.Protein);
        In("Edit7")->setText(a.Fat);
        for (const char* radio : {a.Sex, a.Build, a.Activity})
            In<QRadioButton>(radio)->setChecked(true);
        In<QPlainTextEdit>("Memo1")->setPlainText(a.Notes);
    }

    // "Pacien&tes": the register window it shows.
    TRegisterWindow* OpenRegister()
    {
        Click("PatientsButton");
        TRegisterWindow* window = Form->RegisterWindow();
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }

    static QStringList PatientRows(TRegisterWindow* window)
    {
        QStringList rows;
        const auto* list = Find<QListWidget>(window, "PatientList");
        for (int row = 0; row < list->count(); ++row)
            rows << list->item(row)->text();
        return rows;
    }

    static QStringList VisitRows(TRegisterWindow* window)
    {
        QStringList rows;
        const auto* table = Find<QTableWidget>(window, "VisitTable");
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            rows << cells.join(u" | "_s);
        }
        return rows;
    }

    // Types the search text, chooses the listed patient in `row` and opens its visit in `visitRow`.
    static void OpenVisit(TRegisterWindow* window, const QString& search, int row, int visitRow)
    {
        Find<QLineEdit>(window, "SearchEdit")->setText(search);
        Find<QListWidget>(window, "PatientList")->setCurrentRow(row);
        Find<QTableWidget>(window, "VisitTable")->selectRow(visitRow);
        Click(Find<QPushButton>(window, "OpenVisitButton"));
    }

    // Sends a typed character, as the keyboard does, so the window sees a change by the user.
    static void Type(QWidget* target, QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }

    // A visit with the worked example's inputs and results, `weight` kg, at `moment`.
    static TVisit SampleVisit(const QDateTime& moment, double weight)
    {
        TVisit visit;
        visit.Moment = moment;
        visit.Height = 160;
        visit.Age = 30;
        visit.SleepHours = 8;
        visit.Weight = weight;
        visit.CarbPercent = 55;
        visit.ProteinPercent = 15;
        visit.FatPercent = 20;
        visit.Thermogenesis = 1453.9531;
        visit.Bmi = CalculateBmi(weight, 160);
        visit.BmiText = QString::fromStdString(FormatResult(visit.Bmi));
        visit.BmiClassText = QString::fromStdString(BmiClassText(visit.Bmi, 30));
        return visit;
    }

    qint64 AddPatient(const QString& name, const QString& record, const QList<double>& weights)
    {
        TPatient patient;
        patient.Name = name;
        patient.RecordNumber = record;
        Register().AddPatient(patient);
        QDateTime moment(QDate(2026, 1, 5), QTime(8, 0));
        for (double weight : weights) {
            TVisit visit = SampleVisit(moment, weight);
            visit.PatientId = patient.Id;
            Register().AddVisit(visit);
            moment = moment.addDays(7);
        }
        return patient.Id;
    }

    // Rows of a CSV file as Python's csv module reads them with the field separator that matches
    // the session's decimal separator.
    static int CsvRows(const QString& file)
    {
        const char* separator = QLocale::system().decimalPoint() == u"," ? ";" : ",";
        const ToolResult read = RunTool(
            std::string("python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                        "newline=''), delimiter='") +
            separator + "')); print(len(rows))\" '" + file.toStdString() + "'");
        EXPECT_EQ(read.ExitCode, 0) << read.Output;
        return std::atoi(read.Output.c_str());
    }

    fs::path Folder;
    QString File;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    std::vector<QString> Questions;
    std::vector<QString> SplitQuestions;
    bool SplitAnswer = true;
    std::vector<QString> Proposed;
    std::vector<QStringList> Offers;
    QStringList Offered;
    bool Answer = true;
    // The answer to a question with several buttons: its index, or -1 for the last (cancel).
    int ChoiceAnswer = -1;
    QStringList Answers;
    int DefaultAnswer = -1;
    std::optional<int> Choice;
    std::optional<QString> SaveAnswer;
    std::optional<QString> OpenAnswer;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};
