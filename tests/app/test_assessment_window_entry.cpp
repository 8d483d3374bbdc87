// What the assessment window's fields accept: key filters, pasted text, each field's range with the
// invalid-field marker, and the editing keys.
#include "assessment_window_fixture.h"

#include <QComboBox>

namespace {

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

    // Enter calculates in every field that takes a number or a text, those of the patient's
    // record and of the method column too; the method's fields with a method and a goal that use
    // them (they take no keys while they do not apply).
    const struct {
        const char* Field;
        bool Equation;  // Mifflin-St Jeor losing weight, so that the PAL and the adjustment apply
        const char* Typed;
    } fields[] = {
        {"Edit1", false, nullptr},           {"Edit2", false, nullptr},          {"Edit3", false, nullptr},
        {"Edit4", false, nullptr},           {"Edit8", false, nullptr},          {"Edit5", false, nullptr},
        {"Edit6", false, nullptr},           {"Edit7", false, nullptr},          {"BirthDateEdit", false, nullptr},
        {"RecordNumberEdit", false, "HC-1"}, {"WaistEdit", false, "80"},         {"HipEdit", false, "98"},
        {"BodyFatEdit", false, "28"},        {"PalEdit", true, "1.6"},           {"AdjustmentEdit", true, "-400"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.Field);
        EnterWorkedExample();
        Find<QComboBox>(Form.get(), "MethodCombo")->setCurrentIndex(f.Equation ? 1 : 0);
        Find<QComboBox>(Form.get(), "GoalCombo")->setCurrentIndex(f.Equation ? 1 : 0);
        QLineEdit* edit = Find<QLineEdit>(Form.get(), f.Field);
        ASSERT_TRUE(edit->isEnabled());
        if (f.Typed)
            edit->setText(Local(f.Typed));
        ASSERT_FALSE(Form->ResultsCurrent());
        Type(edit, Qt::Key_Return, "\r");
        EXPECT_TRUE(Form->ResultsCurrent());
        if (!f.Equation)
            EXPECT_EQ(ui().Label13->text(), Local("52.24 kg"));
        ui().Edit8->setText("61");
        ASSERT_FALSE(Form->ResultsCurrent());
        Type(edit, Qt::Key_Enter, "\r", Qt::KeypadModifier);
        EXPECT_TRUE(Form->ResultsCurrent());
    }
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

}  // namespace
