// The assessment window offscreen: layout and defaults, tab order, access keys and captions, and
// how errors reach the error handler.
#include "assessment_window_fixture.h"

#include <tuple>

namespace {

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
        {"Button2", "Calcular E&quilibrio", {214, 430, 154, 25}, false},
        // The notes box of the design, halved to make room for the internal notes beside it.
        {"NotesLabel", "R&ecomendaciones:", {16, 461, 266, 16}, false},
        {"Memo1", "", {16, 478, 266, 162}, false},
        {"InternalNotesLabel", "Notas &internas:", {288, 461, 266, 16}, false},
        {"InternalNotesMemo", "", {288, 478, 266, 162}, false},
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
                                  "Memo1",        "InternalNotesMemo", "Button3",        "SaveVisitButton",  "PatientsButton",
                                  "NewAssessmentButton", "SettingsButton", "HelpButton",
                                  // "Plan de alimentación", below the designed page.
                                  "MealPlanCheck", "LacteosEdit",  "FrutasEdit",     "VerdurasEdit",     "MealShareEdit1",
                                  "MealShareEdit2", "MealShareEdit3", "MealShareEdit4", "MealShareEdit5",
                                  "MealPlanGrid"};
    QStringList chain, back;
    QWidget* w = ui().Edit1;
    do {
        // A spin box's own edit ("qt_spinbox_lineedit") is a part of the spin box, not a stop.
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().startsWith(QStringLiteral("qt_")))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != ui().Edit1 && chain.size() < 60);
    EXPECT_EQ(chain, expected) << chain.join(u' ').toStdString();
    // Shift+Tab goes the same way back.
    w = ui().Edit1;
    do {
        w = w->previousInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().startsWith(QStringLiteral("qt_")))
            back.prepend(w->objectName());
    } while (w != ui().Edit1 && back.size() < 60);
    EXPECT_EQ(back, expected) << back.join(u' ').toStdString();

    EXPECT_EQ(ui().Button1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    // Alt+E went to "R&ecomendaciones", whose other letters the design's captions all use.
    EXPECT_EQ(ui().Button2->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Q));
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
    // Both notes boxes are named by their captions too: the recommendations that print, and the
    // internal notes (Alt+I) that never do.
    for (const auto& [caption, box, key] : {std::tuple{"NotesLabel", "Memo1", Qt::Key_E},
                                            std::tuple{"InternalNotesLabel", "InternalNotesMemo", Qt::Key_I}}) {
        SCOPED_TRACE(caption);
        QLabel* label = Find<QLabel>(Form.get(), caption);
        EXPECT_EQ(label->buddy(), Find<QPlainTextEdit>(Form.get(), box));
        EXPECT_EQ(QKeySequence::mnemonic(label->text()), QKeySequence(Qt::ALT | key));
    }
    EXPECT_EQ(ui().Memo1->accessibleName(), "Recomendaciones");
    EXPECT_EQ(Find<QPlainTextEdit>(Form.get(), "InternalNotesMemo")->accessibleName(), "Notas internas");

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
