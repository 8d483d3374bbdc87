// The assessment window tests' programs: a fresh window with the dialog seams answered and
// recorded, its controls by their design names, and helpers to type and click as a user does.
#pragma once

#include "application.h"
#include "assessment_window.h"
#include "patient_panel.h"
#include "dialogs.h"
#include "report_settings_scope.h"
#include "find_component.h"
#include "report_window.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <memory>
#include <vector>

// Controls inside a captioned group sit below its caption: the group's client area starts here.
inline constexpr QPoint kGroupClient(2, 16);

// The window's controls as the tests use them, found by their design names.
struct TControls {
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label31 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QRadioButton* RadioButton9 = nullptr;
    QFrame* Shape1 = nullptr;
};

inline TControls ControlsOf(QWidget* form)
{
    TControls c;
        c.Button1 = Find<QPushButton>(form, "Button1");
        c.Button2 = Find<QPushButton>(form, "Button2");
        c.Button3 = Find<QPushButton>(form, "Button3");
        c.Edit1 = Find<QLineEdit>(form, "Edit1");
        c.Edit2 = Find<QLineEdit>(form, "Edit2");
        c.Edit3 = Find<QLineEdit>(form, "Edit3");
        c.Edit4 = Find<QLineEdit>(form, "Edit4");
        c.Edit5 = Find<QLineEdit>(form, "Edit5");
        c.Edit6 = Find<QLineEdit>(form, "Edit6");
        c.Edit7 = Find<QLineEdit>(form, "Edit7");
        c.Edit8 = Find<QLineEdit>(form, "Edit8");
        c.Image1 = Find<QLabel>(form, "Image1");
        c.Label13 = Find<QLabel>(form, "Label13");
        c.Label14 = Find<QLabel>(form, "Label14");
        c.Label15 = Find<QLabel>(form, "Label15");
        c.Label16 = Find<QLabel>(form, "Label16");
        c.Label17 = Find<QLabel>(form, "Label17");
        c.Label24 = Find<QLabel>(form, "Label24");
        c.Label25 = Find<QLabel>(form, "Label25");
        c.Label26 = Find<QLabel>(form, "Label26");
        c.Label27 = Find<QLabel>(form, "Label27");
        c.Label31 = Find<QLabel>(form, "Label31");
        c.Memo1 = Find<QPlainTextEdit>(form, "Memo1");
        c.RadioButton1 = Find<QRadioButton>(form, "RadioButton1");
        c.RadioButton2 = Find<QRadioButton>(form, "RadioButton2");
        c.RadioButton3 = Find<QRadioButton>(form, "RadioButton3");
        c.RadioButton4 = Find<QRadioButton>(form, "RadioButton4");
        c.RadioButton5 = Find<QRadioButton>(form, "RadioButton5");
        c.RadioButton6 = Find<QRadioButton>(form, "RadioButton6");
        c.RadioButton7 = Find<QRadioButton>(form, "RadioButton7");
        c.RadioButton8 = Find<QRadioButton>(form, "RadioButton8");
        c.RadioButton9 = Find<QRadioButton>(form, "RadioButton9");
        c.Shape1 = Find<QFrame>(form, "Shape1");
    return c;
}

class AssessmentWindow : public ::testing::Test {
protected:
    // The original layout's paper and texts, which these tests describe.
    ReportSettingsScope Design{DesignReportSettings()};
    void SetUp() override
    {
        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().Ask = [this](QWidget*, const QString& text) {
            Questions.push_back(text);
            return true;
        };
        Termo = 12345;  // FormCreate must reset it
        Form = std::make_unique<TForm1>();
    }

    // Looked up afresh, since some tests replace the window.
    TControls ui() { return ControlsOf(Form.get()); }
    QWidget* Page() { return Find<QWidget>(Form.get(), "Page"); }

    // Sends one key press (and release) through the application, as typing does.
    static void Type(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    }
    // Key codes of printable characters are their upper-case code points (Qt::Key_A, Qt::Key_Period).
    static void Type(QWidget* target, QChar c) { Type(target, c.toUpper().unicode(), QString(c)); }

    void EnterWorkedExample()
    {
        ui().Edit2->setText("160");
        ui().Edit3->setText("30");
        ui().Edit4->setText("8");
        ui().Edit8->setText("60");
        // The design's split, which totals 90 %.
        ui().Edit5->setText("55");
        ui().Edit6->setText("15");
        ui().Edit7->setText("20");
    }

    // Clicks a button under the application's error handler, as the event loop would.
    void ClickGuarded(QPushButton* button)
    {
        RunGuarded([button] {
            button->click();
            return true;
        });
    }

    std::vector<QLabel*> ResultLabels()
    {
        return {ui().Label13, ui().Label14, ui().Label15, ui().Label16, ui().Label17,
                ui().Label24, ui().Label25, ui().Label26, ui().Label31};
    }
    QStringList ResultTexts()
    {
        QStringList texts;
        for (QLabel* label : ResultLabels())
            texts << label->text();
        return texts;
    }

    // The texts below are written with "." and shown with the user's separator.
    static QString Local(QString text) { return text.replace('.', QLocale::system().decimalPoint()); }

    TDialogsOverride RestoreDialogs;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    std::vector<QString> Questions;
    std::unique_ptr<TForm1> Form;
};
