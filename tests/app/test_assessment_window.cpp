// The assessment window offscreen: layout and defaults, key filters, the invalid-field marker,
// the two calculation commands and how their errors reach the error handler.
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

namespace {

// Controls inside a captioned group sit below its caption: the group's client area starts here.
constexpr QPoint kGroupClient(2, 16);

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

TControls ControlsOf(QWidget* form)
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

TEST_F(AssessmentWindow, DefaultsAfterStart)
{
    EXPECT_EQ(Form->windowTitle(), "Orvanta — nueva valoración");
    // The designed 566 x 680 and the method column beside it: 300 at least, more when the
    // font needs it for the longest method's name.
    EXPECT_EQ(Form->height(), 680);
    EXPECT_GE(Form->width(), 866);
    EXPECT_EQ(Form->findChild<QWidget*>(QStringLiteral("MethodPanel"))->geometry(), QRect(566, 36, Form->width() - 566, 644));
    EXPECT_EQ(ui().Edit1->text(), "");
    EXPECT_EQ(ui().Edit2->text(), "0");
    EXPECT_EQ(ui().Edit3->text(), "0");
    EXPECT_EQ(ui().Edit4->text(), "0");
    EXPECT_EQ(ui().Edit8->text(), "0");
    EXPECT_EQ(ui().Edit5->text(), "55");
    EXPECT_EQ(ui().Edit6->text(), "15");
    EXPECT_EQ(ui().Edit7->text(), "30");
    EXPECT_TRUE(ui().RadioButton1->isChecked());
    EXPECT_TRUE(ui().RadioButton3->isChecked());
    EXPECT_TRUE(ui().RadioButton6->isChecked());
    for (QRadioButton* other : {ui().RadioButton2, ui().RadioButton4, ui().RadioButton5, ui().RadioButton7,
                                ui().RadioButton8, ui().RadioButton9})
        EXPECT_FALSE(other->isChecked()) << other->objectName().toStdString();
    for (QLabel* label : ResultLabels())
        EXPECT_EQ(label->text(), "") << label->objectName().toStdString();
    EXPECT_TRUE(ui().Shape1->isHidden());
    EXPECT_EQ(Termo, 0);
    EXPECT_EQ(Form->MemoLines(), QStringList{""});
    EXPECT_EQ(ui().Label27->text(), "Programado por : Ulvade");
}

TEST_F(AssessmentWindow, ControlsHaveTheirDesignedPlaceAndCaption)
{
    struct Control {
        const char* Name;
        const char* Caption;
        QRect Rect;
        bool InGroup;
    };
    const Control controls[] = {
        {"Label27", "Programado por : Ulvade", {196, 8, 201, 13}, false},
        {"Label1", "&Nombre del Paciente:", {32, 45, 102, 13}, false},
        {"Edit1", "", {152, 43, 392, 21}, false},
        {"Label2", "E&statura:", {32, 86, 42, 13}, false},
        {"Edit2", "0", {80, 77, 55, 21}, false},
        {"Label5", "cm.", {144, 85, 17, 13}, false},
        {"Label3", "E&dad:", {48, 117, 28, 13}, false},
        {"Edit3", "0", {80, 109, 56, 21}, false},
        {"Label6", "Años", {144, 117, 24, 13}, false},
        {"Label4", "S&ueño:", {41, 149, 34, 13}, false},
        {"Edit4", "0", {107, 141, 27, 21}, false},
        {"Label7", "Horas", {144, 149, 28, 13}, false},
        {"Label28", "Peso actua&l:", {14, 183, 59, 13}, false},
        {"Edit8", "0", {80, 175, 56, 21}, false},
        {"Label29", "Kg", {144, 183, 13, 13}, false},
        {"Sexo", "Sexo", {198, 78, 90, 60}, false},
        {"RadioButton1", "Femenino", {6, 0, 74, 21}, true},
        {"RadioButton2", "Masculino", {6, 21, 74, 21}, true},
        {"Complex", "Complexión:", {304, 78, 100, 90}, false},
        {"RadioButton3", "Delgada", {6, 0, 84, 24}, true},
        {"RadioButton4", "Media", {6, 24, 84, 24}, true},
        {"RadioButton5", "Robusta", {6, 48, 84, 24}, true},
        {"RadioGroup1", "Actividad:", {424, 78, 120, 120}, false},
        {"RadioButton6", "Ligera", {6, 0, 104, 26}, true},
        {"RadioButton7", "Moderada", {6, 26, 104, 26}, true},
        {"RadioButton8", "Activa", {6, 52, 104, 26}, true},
        {"RadioButton9", "Muy activa", {6, 78, 104, 24}, true},
        {"Shape1", nullptr, {78, 172, 60, 30}, false},
        {"Image1", nullptr, {8, 208, 544, 58}, false},
        {"Button1", "&Calcular", {232, 224, 75, 25}, false},
        {"Label30", "Indice de Masa Corporal:", {24, 280, 118, 13}, false},
        {"Label31", "", {168, 277, 52, 18}, false},
        {"Label8", "Peso ideal:", {94, 310, 52, 13}, false},
        {"Label13", "", {166, 310, 45, 16}, false},
        {"Label9", "Requerimientos Caloricos:", {14, 334, 122, 13}, false},
        {"Label14", "", {166, 334, 45, 16}, false},
        {"Label10", "Valor Calorico Basal:", {45, 358, 97, 13}, false},
        {"Label15", "", {166, 358, 45, 16}, false},
        {"Label11", "Actividad Física:", {67, 382, 79, 13}, false},
        {"Label16", "", {166, 382, 45, 16}, false},
        {"Label12", "Termogenesis:", {73, 406, 69, 13}, false},
        {"Label17", "", {166, 406, 45, 16}, false},
        {"GroupBox1", "Equilibrio Calorico", {278, 302, 257, 119}, false},
        {"Label18", "&Hidratos de Carbono", {0, 16, 97, 13}, true},
        {"Edit5", "55", {112, 8, 27, 21}, true},
        {"Label21", "(55-60)", {144, 16, 33, 13}, true},
        {"Label24", "", {192, 16, 45, 16}, true},
        {"Label19", "P&roteinas", {56, 48, 44, 13}, true},
        {"Edit6", "15", {112, 40, 27, 21}, true},
        {"Label22", "(15-20)", {144, 48, 33, 13}, true},
        {"Label25", "", {192, 48, 45, 16}, true},
        {"Label20", "Gr&asas", {71, 80, 33, 13}, true},
        {"Edit7", "30", {112, 72, 27, 21}, true},
        {"Label23", "(20-30)", {144, 80, 33, 13}, true},
        {"Label26", "", {192, 80, 45, 16}, true},
        {"Button2", "Calcular &Equilibrio", {214, 430, 154, 25}, false},
        {"Memo1", "", {16, 464, 538, 176}, false},
        {"Button3", "&PDF", {256, 648, 75, 25}, false},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.Name);
        auto* widget = Form->findChild<QWidget*>(c.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.InGroup ? c.Rect.translated(kGroupClient) : c.Rect);
        // The window's controls lie on the page that scrolls when the window is smaller than it.
        EXPECT_EQ(widget->parentWidget() == Page(), !c.InGroup);
        if (!c.Caption)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            EXPECT_EQ(label->text(), c.Caption);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            EXPECT_EQ(edit->text(), c.Caption);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            EXPECT_EQ(button->text(), c.Caption);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            EXPECT_EQ(group->title(), c.Caption);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            EXPECT_EQ(memo->toPlainText(), c.Caption);
        else
            ADD_FAILURE() << "unexpected kind";
    }
}

TEST_F(AssessmentWindow, TabOrderAccessKeysFontsAndPictures)
{
    // The tab chain from the patient name on, skipping widgets that take no tab focus: the page
    // as it is read, with "&Calcular" right after the last input, then the split, the notes and
    // the commands that hand the assessment on.
    const QStringList expected = {"Edit1",        "BirthDateEdit",  "RecordNumberEdit", "Edit2",
                                  "Edit3",        "Edit4",          "Edit8",            "RadioButton1",
                                  "RadioButton2", "RadioButton3",   "RadioButton4",     "RadioButton5",
                                  "RadioButton6", "RadioButton7",   "RadioButton8",     "RadioButton9",
                                  "MethodCombo",  "PalEdit",        "GoalCombo",        "AdjustmentEdit",
                                  "WaistEdit",    "HipEdit",        "BodyFatEdit",      "PositionCombo",    "Button1",
                                  "Edit5",        "Edit6",          "Edit7",            "Button2",
                                  "Memo1",        "Button3",        "SaveVisitButton",  "PatientsButton",
                                  "NewAssessmentButton", "SettingsButton", "HelpButton"};
    QStringList chain, back;
    QWidget* w = ui().Edit1;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != ui().Edit1 && chain.size() < 40);
    EXPECT_EQ(chain, expected) << chain.join(u' ').toStdString();
    // Shift+Tab goes the same way back.
    w = ui().Edit1;
    do {
        w = w->previousInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus)
            back.prepend(w->objectName());
    } while (w != ui().Edit1 && back.size() < 40);
    EXPECT_EQ(back, expected) << back.join(u' ').toStdString();

    EXPECT_EQ(ui().Button1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    EXPECT_EQ(ui().Button2->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
    EXPECT_EQ(ui().Button3->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));

    for (QLabel* label : ResultLabels()) {
        SCOPED_TRACE(label->objectName().toStdString());
        label->ensurePolished();
        const bool bmi = label == ui().Label31;
        EXPECT_EQ(label->font().family(), bmi ? "@Arial Unicode MS" : "Arial Rounded MT Bold");
        EXPECT_EQ(label->font().pixelSize(), 13);
        EXPECT_EQ(label->font().bold(), bmi);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    ASSERT_FALSE(ui().Image1->pixmap().isNull());
    EXPECT_EQ(ui().Image1->pixmap().size(), QSize(538, 73));
    EXPECT_TRUE(ui().Image1->hasScaledContents());
    // The button lies over the banner, the marker under the edit fields.
    const QObjectList& children = Page()->children();
    EXPECT_GT(children.indexOf(ui().Button1), children.indexOf(ui().Image1));
    EXPECT_LT(children.indexOf(ui().Shape1), children.indexOf(ui().Edit2));
    EXPECT_LT(children.indexOf(ui().Shape1), children.indexOf(ui().Edit8));
}

TEST_F(AssessmentWindow, NumericFieldsRefuseOtherKeysWithAMessage)
{
    for (QLineEdit* edit : {ui().Edit2, ui().Edit3, ui().Edit4, ui().Edit5, ui().Edit6, ui().Edit7, ui().Edit8}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const bool weight = edit == ui().Edit8;
        edit->setText("12");
        Messages.clear();

        Type(edit, 'a');
        Type(edit, Qt::Key_Minus, "-");
        Type(edit, Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(edit->text(), "12");
        EXPECT_EQ(Messages, std::vector<QString>(3, "Tecla no valida"));

        Messages.clear();
        Type(edit, '.');
        Type(edit, '3');
        Type(edit, '.');
        EXPECT_EQ(edit->text(), weight ? "12.3." : "123");
        EXPECT_EQ(Messages.size(), weight ? 0u : 2u);

        Messages.clear();
        Type(edit, Qt::Key_Backspace, "\b");
        EXPECT_EQ(edit->text(), weight ? "12.3" : "12");
        // Keys without a character and focus moves never reach the filter.
        Type(edit, Qt::Key_Left, "");
        Type(edit, Qt::Key_Tab, "\t");
        EXPECT_TRUE(Messages.empty());
    }
}

TEST_F(AssessmentWindow, NameAndNotesAcceptAnyCharacter)
{
    for (const QChar c : QString("a.#-ñ9")) {
        Type(ui().Edit1, c);
        Type(ui().Memo1, c);
    }
    EXPECT_EQ(ui().Edit1->text(), "a.#-ñ9");
    EXPECT_EQ(ui().Memo1->toPlainText(), "a.#-ñ9");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AssessmentWindow, PastedTextMeetsTheSameRule)
{
    ui().Edit2->setText("1");
    ui().Edit2->end(false);
    QGuiApplication::clipboard()->setText("2a");
    Type(ui().Edit2, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    EXPECT_EQ(ui().Edit2->text(), "1");
    EXPECT_EQ(Messages, std::vector<QString>{"Tecla no valida"});

    Messages.clear();
    QGuiApplication::clipboard()->setText("23");
    Type(ui().Edit2, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    EXPECT_EQ(ui().Edit2->text(), "123");
    EXPECT_TRUE(Messages.empty());

    // Paths that bypass the keys (a drop, the context menu) meet the field's validator.
    ui().Edit8->setText("7");
    ui().Edit8->end(false);
    ui().Edit8->insert("x.5");
    EXPECT_EQ(ui().Edit8->text(), "7");
    ui().Edit8->insert(".5");
    EXPECT_EQ(ui().Edit8->text(), "7.5");
}

TEST_F(AssessmentWindow, WorkedExampleFillsEveryResult)
{
    EnterWorkedExample();
    ui().Button1->click();
    EXPECT_EQ(ResultTexts(), QStringList({Local("52.24 kg"), Local("1191.17 KCal"), Local("1149.37"), Local("1321.78"),
                                          Local("1453.95"), Local("199.92"), Local("54.52"), Local("32.31"),
                                          Local("23.44 Peso normal")}));
    EXPECT_NEAR(Termo, 1453.9531, 1e-4);
    EXPECT_TRUE(ui().Shape1->isHidden());
    // Results are never cut off: the labels grow to their text from where they stand.
    for (QLabel* label : ResultLabels()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    }
    EXPECT_EQ(ui().Label14->pos(), QPoint(166, 334));

    ui().Edit3->setText("20");
    ui().RadioButton2->setChecked(true);
    ui().RadioButton5->setChecked(true);
    ui().RadioButton9->setChecked(true);
    ui().Edit8->setText("70.5");
    ui().Button1->click();
    EXPECT_EQ(ui().Label13->text(), Local("61.19 kg"));
    EXPECT_EQ(ui().Label31->text(), Local("27.54 Sobrepeso"));
}

// Each field's range at and just past both ends: a value at an end is taken, one past it (or no
// number at all) frames the field and tells the user what to type there; nothing is calculated.
TEST_F(AssessmentWindow, FieldsOutsideTheirRangeAreFramedWithAMessage)
{
    const QString height = "Estatura: escriba un número entero de 50 a 250 cm.";
    const QString age = "Edad: escriba un número entero de 1 a 120 años.";
    const QString sleep = "Sueño: escriba un número entero de 0 a 24 horas.";
    const QString weight =
        "Peso actual: escriba un número de 2 a 400 kg, por ejemplo 62" + QLocale::system().decimalPoint() + "5.";
    const QString fat = "Grasas: escriba un número entero de 0 a 100 %.";
    struct Case {
        const char* Field;
        const char* Text;
        QRect Marker;  // none: the value is taken
        QString Message;
    };
    const QRect heightMarker(78, 74, 60, 30), ageMarker(78, 105, 60, 30), sleepMarker(105, 138, 32, 30),
        weightMarker(78, 172, 60, 30);
    // A few pixels around the birth-date field, in its own panel.
    const QRect birthMarker = Form->PatientPanel().BirthDateEdit()->geometry().adjusted(-2, -3, 3, 6);
    const QString minor = "Para menores de 19 años indique la fecha de nacimiento";
    // The percentages are framed inside their group box.
    const QRect carbMarker(112, 21, 32, 30), proteinMarker(112, 53, 32, 30), fatMarker(112, 85, 32, 30);
    const Case cases[] = {
        {"Edit2", "50", {}, {}},
        {"Edit2", "250", {}, {}},
        {"Edit2", "49", heightMarker, height},
        {"Edit2", "251", heightMarker, height},
        {"Edit2", "", heightMarker, height},
        {"Edit2", "99999999999", heightMarker, height},
        {"Edit3", "19", {}, {}},
        {"Edit3", "120", {}, {}},
        // Under 19 the BMI is read by age: the birth date is asked for, and framed.
        {"Edit3", "18", birthMarker, minor},
        {"Edit3", "1", birthMarker, minor},
        {"Edit3", "0", birthMarker, minor},
        {"Edit3", "121", ageMarker, age},
        {"Edit3", "", ageMarker, age},
        {"Edit4", "0", {}, {}},
        {"Edit4", "24", {}, {}},
        {"Edit4", "25", sleepMarker, sleep},
        {"Edit4", "", sleepMarker, sleep},
        {"Edit8", "2", {}, {}},
        {"Edit8", "400", {}, {}},
        {"Edit8", "1.99", weightMarker, weight},
        {"Edit8", "400.01", weightMarker, weight},
        {"Edit8", "", weightMarker, weight},
        {"Edit8", ".", weightMarker, weight},
        {"Edit8", "1.2.3", weightMarker, weight},
        {"Edit5", "0", {}, {}},
        {"Edit5", "100", {}, {}},
        {"Edit5", "101", carbMarker, "Hidratos de Carbono: escriba un número entero de 0 a 100 %."},
        {"Edit6", "", proteinMarker, "Proteinas: escriba un número entero de 0 a 100 %."},
        {"Edit7", "101", fatMarker, fat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Field << " = \"" << c.Text << "\"");
        Form = std::make_unique<TForm1>();
        EnterWorkedExample();
        Find<QLineEdit>(Form.get(), c.Field)->setText(c.Text);
        Messages.clear();
        ClickGuarded(ui().Button1);
        EXPECT_TRUE(Errors.empty());
        if (c.Marker.isNull()) {
            EXPECT_TRUE(Messages.empty());
            EXPECT_TRUE(ui().Shape1->isHidden());
            EXPECT_TRUE(Form->ResultsCurrent());
            continue;
        }
        EXPECT_EQ(Messages, std::vector<QString>{c.Message});
        EXPECT_FALSE(ui().Shape1->isHidden());
        EXPECT_EQ(ui().Shape1->geometry(), c.Marker);
        EXPECT_FALSE(Form->ResultsCurrent());
        EXPECT_EQ(ResultTexts(), QStringList(9, ""));
        EXPECT_EQ(Termo, 0);
    }

    // A red frame with a black outline, with the field drawn over its middle; in the group box too.
    ui().Edit7->setText("20");
    ui().Edit8->setText("0");
    ui().Button1->click();
    QImage shot = Form->grab().toImage();
    EXPECT_EQ(shot.pixelColor(78, 172), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(79, 173), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(136, 200), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(100, 186), QColor(255, 0, 0));
    ui().Edit8->setText("60");
    ui().Edit6->setText("101");
    ui().Button1->click();
    shot = Form->grab().toImage();
    const QPoint group(278, 302);
    EXPECT_EQ(shot.pixelColor(group + QPoint(113, 54)), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(group + QPoint(126, 66)), QColor(255, 0, 0));

    // The next calculation that passes hides the marker again.
    EnterWorkedExample();
    ui().Edit6->setText("15");
    ui().Button1->click();
    EXPECT_TRUE(ui().Shape1->isHidden());
}

// Heights the ideal-weight formula cannot serve (it goes negative below about 103 cm) still give
// the BMI, and say so in place of every caloric and gram figure instead of showing it negative.
TEST_F(AssessmentWindow, NoNegativeFigureForAShortChild)
{
    EnterWorkedExample();
    ui().Edit2->setText("100");
    ui().Button1->click();
    EXPECT_TRUE(Form->ResultsCurrent());
    EXPECT_EQ(ResultTexts(), QStringList({"no aplica", "no aplica", "no aplica", "no aplica", "no aplica",
                                          "no aplica", "no aplica", "no aplica", "60 Obesidad"}));
    EXPECT_EQ(Termo, 0);
    // The same height with the additions of age and build is served again.
    ui().Edit3->setText("50");
    ui().RadioButton5->setChecked(true);
    ui().Button1->click();
    EXPECT_EQ(ui().Label13->text(), Local("11.91 kg"));
    EXPECT_GT(Termo, 0);
}

// Results never stand beside inputs they were not computed from: an edit clears what it makes
// out of date, and "Calcular &Equilibrio" and "&PDF" compute from what is on screen.
TEST_F(AssessmentWindow, EditsMakeResultsOutOfDateAndCommandsComputeFromTheScreen)
{
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    struct Case {
        const char* Name;
        std::function<void(const TControls&)> Edit;
        bool CaloriesStay;  // only the grams depend on what changed
        QPushButton* TControls::*Command;
        const char* Label;
        const char* Expected;
    };
    const Case cases[] = {
        {"weight 60 -> 90", [](const TControls& c) { c.Edit8->setText("90"); }, false, &TControls::Button3, "Label31",
         "35.16 Obesidad"},
        {"height 160 -> 170", [](const TControls& c) { c.Edit2->setText("170"); }, false, &TControls::Button2,
         "Label13", "61.3 kg"},
        {"sex", [](const TControls& c) { c.RadioButton2->setChecked(true); }, false, &TControls::Button2, "Label13",
         "56.19 kg"},
        {"activity", [](const TControls& c) { c.RadioButton9->setChecked(true); }, false, &TControls::Button3,
         "Label17", "1896.46"},
        {"carbohydrate 55 -> 60", [](const TControls& c) { c.Edit5->setText("60"); }, true, &TControls::Button2,
         "Label24", "218.09"},
        // Worked by hand from the design's formulas: 3 more years of ideal weight from 40 on,
        // 5 more for a robust build, 0.1 kcal per kg and hour of sleep off the requirement,
        // 4 kcal per gram of protein and 9 per gram of fat out of 1453.95 kcal.
        {"age 30 -> 40", [](const TControls& c) { c.Edit3->setText("40"); }, false, &TControls::Button2, "Label13",
         "58.24 kg"},
        {"sleep 8 -> 6", [](const TControls& c) { c.Edit4->setText("6"); }, false, &TControls::Button3, "Label15",
         "1159.82"},
        {"build", [](const TControls& c) { c.RadioButton5->setChecked(true); }, false, &TControls::Button2, "Label13",
         "57.24 kg"},
        {"protein 15 -> 20", [](const TControls& c) { c.Edit6->setText("20"); }, true, &TControls::Button2, "Label25",
         "72.7"},
        {"fat 20 -> 25", [](const TControls& c) { c.Edit7->setText("25"); }, true, &TControls::Button3, "Label26",
         "40.39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form = std::make_unique<TForm1>();
        EnterWorkedExample();
        ui().Button1->click();
        ASSERT_TRUE(Form->ResultsCurrent());
        const QStringList before = ResultTexts();

        c.Edit(ui());
        EXPECT_FALSE(Form->ResultsCurrent());
        const QStringList after = ResultTexts();
        for (int i = 0; i < after.size(); ++i) {
            const bool gram = i >= 5 && i <= 7;
            EXPECT_EQ(after[i], c.CaloriesStay && !gram ? before[i] : QString()) << i;
        }
        EXPECT_EQ(Termo > 0, c.CaloriesStay);

        const QPointer<TForm2> reportBefore = Form2;
        (ui().*c.Command)->click();
        EXPECT_TRUE(Form->ResultsCurrent());
        EXPECT_EQ(Find<QLabel>(Form.get(), c.Label)->text(), Local(c.Expected));
        EXPECT_FALSE(ResultTexts().contains(""));
        if (c.Command != &TControls::Button3)
            continue;
        // The report carries the results of the inputs it prints.
        ASSERT_NE(Form2.data(), reportBefore.data());
        const QStringList lines = Form2->findChild<TPRText*>("PRText1")->GetLines();
        EXPECT_TRUE(lines[0].endsWith("Peso actual:    " + ui().Edit8->text() + "kg")) << lines[0].toStdString();
        EXPECT_TRUE(lines.join('\n').contains(Local(c.Expected))) << lines.join('\n').toStdString();
    }
    EXPECT_TRUE(Messages.empty());
}

// The one writer of the inputs fills every field and choice as the reader reads them back; the
// results then wait for a calculation like after typing.
TEST_F(AssessmentWindow, WrittenInputsReadBackAndCalculate)
{
    EnterWorkedExample();
    ui().Button1->click();
    TAssessmentInput written;
    written.Height = 160;
    written.Age = 20;
    written.SleepHours = 8;
    written.Weight = 70.5;
    written.Female = false;
    written.Build = bdRobusta;
    written.Activity = alMuyActiva;
    Form->WriteAssessmentInput(written, {60, 20, 20});
    EXPECT_FALSE(Form->ResultsCurrent());
    EXPECT_EQ(ResultTexts(), QStringList(9, ""));
    const TAssessmentInput read = Form->ReadAssessmentInput();
    EXPECT_EQ(std::tie(read.Height, read.Age, read.SleepHours, read.Weight, read.Female, read.Build, read.Activity),
              std::tie(written.Height, written.Age, written.SleepHours, written.Weight, written.Female, written.Build,
                       written.Activity));
    EXPECT_EQ(Form->ReadMacroSplit().Total(), 100);
    ASSERT_TRUE(Form->CalculateCurrent());
    EXPECT_EQ(ui().Label13->text(), Local("61.19 kg"));
    EXPECT_EQ(ui().Label31->text(), Local("27.54 Sobrepeso"));
}

TEST_F(AssessmentWindow, NothingIsReportedOrSplitBeforeTheInputsAreValid)
{
    const QPointer<TForm2> reportBefore = Form2;
    ui().Button3->click();
    EXPECT_EQ(Form2.data(), reportBefore.data()) << "no report of the empty defaults";
    ui().Button2->click();
    EXPECT_EQ(Messages, std::vector<QString>(2, "Estatura: escriba un número entero de 50 a 250 cm."));
    EXPECT_FALSE(ui().Shape1->isHidden());
    EXPECT_EQ(ResultTexts(), QStringList(9, ""));
    EXPECT_TRUE(Errors.empty());
}

// The split's total stands beside the percentages; a total other than 100 % is flagged, and the
// report asks before it prints grams of such a split ("No" prints nothing).
TEST_F(AssessmentWindow, SplitTotalIsShownFlaggedAndAskedAbout)
{
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    QLabel* total = Find<QLabel>(Form.get(), "Label32");
    const auto flagged = [total] {
        total->ensurePolished();
        return total->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    };
    // The default 55/15/30 lies inside the printed ranges and totals 100 %.
    EXPECT_EQ(total->text(), "Total: 100 %");
    EXPECT_FALSE(flagged());
    ui().Edit7->setText("20");
    EXPECT_EQ(total->text(), "Total: 90 % (debe sumar 100 %)");
    EXPECT_TRUE(flagged());
    ui().Edit7->setText("");
    EXPECT_EQ(total->text(), "Total: falta un porcentaje");
    EXPECT_TRUE(flagged());
    EXPECT_GE(total->width(), total->sizeHint().width());

    EnterWorkedExample();
    ui().Button1->click();
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Form->ResultsCurrent());
    EXPECT_TRUE(Questions.empty()) << "calculating asks nothing";

    bool answer = false;
    Dialogs().Ask = [&](QWidget*, const QString& text) {
        Questions.push_back(text);
        return answer;
    };
    const QPointer<TForm2> before = Form2;
    ui().Button3->click();
    EXPECT_EQ(Questions, std::vector<QString>{"Los porcentajes suman 90 %. ¿Continuar?"});
    EXPECT_EQ(Form2.data(), before.data()) << "no report after \"No\"";
    answer = true;
    ui().Button3->click();
    EXPECT_EQ(Questions.size(), 2u);
    ASSERT_NE(Form2.data(), before.data());
    EXPECT_TRUE(Form2->findChild<TPRText*>("PRText1")->GetLines().join('\n').contains("Grasas:                          20"));
    // A split of 100 % asks nothing.
    ui().Edit7->setText("30");
    ui().Button3->click();
    EXPECT_EQ(Questions.size(), 2u);
}

// Deleting keys edit as in any field, a lone "0" gives way to the digits typed, and Enter in any
// field calculates.
TEST_F(AssessmentWindow, EditingKeysDeleteReplaceTheZeroAndCalculate)
{
    struct Case {
        const char* Start;
        int Cursor;
        int Key;
        QString Text;
        Qt::KeyboardModifiers Modifiers;
        const char* Expected;
    };
    const Case cases[] = {
        {"160", 0, Qt::Key_Delete, QString(QChar(127)), Qt::NoModifier, "60"},
        {"160", 0, Qt::Key_Delete, QString(QChar(127)), Qt::ControlModifier, ""},
        {"160", 3, Qt::Key_Backspace, "\b", Qt::ControlModifier, ""},
        {"0", 1, Qt::Key_7, "7", Qt::NoModifier, "7"},
        {"0", 0, Qt::Key_7, "7", Qt::NoModifier, "7"},
        {"0", 1, Qt::Key_Period, ".", Qt::NoModifier, "0."},  // the weight field only
        {"10", 2, Qt::Key_7, "7", Qt::NoModifier, "107"},
    };
    for (QLineEdit* edit : {ui().Edit2, ui().Edit8}) {
        for (const Case& c : cases) {
            const bool point = QString(c.Text) == ".";
            if (point && edit != ui().Edit8)
                continue;
            SCOPED_TRACE(::testing::Message() << edit->objectName().toStdString() << " \"" << c.Start << "\" key "
                                              << c.Key << " modifiers " << c.Modifiers);
            edit->setText(c.Start);
            edit->setCursorPosition(c.Cursor);
            Type(edit, c.Key, c.Text, c.Modifiers);
            EXPECT_EQ(edit->text(), c.Expected);
        }
    }
    // The starting "0" then "160" typed: "160", not "0160".
    ui().Edit2->setText("0");
    for (const QChar c : QString("160"))
        Type(ui().Edit2, c);
    EXPECT_EQ(ui().Edit2->text(), "160");
    QGuiApplication::clipboard()->setText("30");
    ui().Edit3->setText("0");
    Type(ui().Edit3, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    EXPECT_EQ(ui().Edit3->text(), "30");
    EXPECT_TRUE(Messages.empty());

    for (QLineEdit* edit : {ui().Edit1, ui().Edit4, ui().Edit8, ui().Edit7}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EnterWorkedExample();
        ASSERT_FALSE(Form->ResultsCurrent());
        Type(edit, Qt::Key_Return, "\r");
        EXPECT_TRUE(Form->ResultsCurrent());
        EXPECT_EQ(ui().Label13->text(), Local("52.24 kg"));
        ui().Edit8->setText("61");
        Type(edit, Qt::Key_Enter, "\r", Qt::KeypadModifier);
        EXPECT_TRUE(Form->ResultsCurrent());
    }
    EXPECT_TRUE(Messages.empty());
}

// Each field's caption names it: Alt with the caption's underlined letter goes to the field, and a
// screen reader reads the caption as the field's name.
TEST_F(AssessmentWindow, CaptionsAreTheFieldsBuddies)
{
    const std::pair<const char*, const char*> buddies[] = {
        {"Label1", "Edit1"}, {"Label2", "Edit2"},  {"Label3", "Edit3"},  {"Label4", "Edit4"},
        {"Label28", "Edit8"}, {"Label18", "Edit5"}, {"Label19", "Edit6"}, {"Label20", "Edit7"},
        {"BirthDateLabel", "BirthDateEdit"}, {"RecordNumberLabel", "RecordNumberEdit"},
    };
    QList<QKeySequence> keys = {ui().Button1->shortcut(), ui().Button2->shortcut(), ui().Button3->shortcut()};
    for (const auto& [caption, field] : buddies) {
        SCOPED_TRACE(caption);
        QLabel* label = Find<QLabel>(Form.get(), caption);
        EXPECT_EQ(label->buddy(), Find<QLineEdit>(Form.get(), field));
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        EXPECT_FALSE(key.isEmpty());
        EXPECT_FALSE(keys.contains(key)) << "access key used twice";
        keys << key;
    }
    EXPECT_EQ(ui().Memo1->accessibleName(), "Notas");

    // No two captions or buttons of the window share a letter: Alt+M goes to the method alone.
    QStringList taken;
    for (QWidget* widget : Form->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            continue;
        EXPECT_FALSE(taken.contains(key.toString())) << text.toStdString() << ": " << key.toString().toStdString();
        taken << key.toString();
    }
    EXPECT_TRUE(taken.contains(QKeySequence(Qt::ALT | Qt::Key_M).toString()));
    QLabel* method = nullptr;
    for (QLabel* label : Form->findChildren<QLabel*>())
        if (label->text() == u"&Método:")
            method = label;
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->buddy(), Find<QWidget>(Form.get(), "MethodCombo"));
}

TEST_F(AssessmentWindow, ErrorHandlerShowsAnyExceptionAndCarriesOn)
{
    EXPECT_FALSE(RunGuarded([]() -> bool { throw std::runtime_error("GetFont --document is null."); }));
    EXPECT_FALSE(RunGuarded([]() -> bool { throw 42; }));
    EXPECT_EQ(Errors, (std::vector<QString>{"GetFont --document is null.", "Error desconocido"}));
    EXPECT_TRUE(RunGuarded([] { return true; }));
}

TEST_F(AssessmentWindow, ClosingTheMainWindowEndsTheProgramWithOtherWindowsOpen)
{
    QWidget reportStandIn;
    reportStandIn.show();
    Form->show();
    QTimer::singleShot(0, Form.get(), [this] { Form->close(); });
    // Only reached if closing failed to end the loop; keeps a fault from hanging the suite.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    // The other window stays open until then, so only the main window's close can end the loop.
    EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
