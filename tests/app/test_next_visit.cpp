// A returning patient's next visit in one step, from the register window's "&Nueva visita" or
// Ctrl+Shift+N in the assessment window: the record filled in, today's age, the measures and both
// notes empty, and a save that adds a visit without asking whether to update another.
#include "register_window_fixture.h"

#include "method_panel.h"
#include "patient_panel.h"

#include <QPlainTextEdit>
#include <QShortcut>

namespace {

// Gives each test a register holding one patient with one visit dated 1 May 2026, and a clock then
// moved to 10 April 2027. Born on 3 April 1981, she was 45 at that visit and is 46 on the new
// date, so an age copied from the old visit would show.
class NextVisit : public RegisterWindow {
protected:
    void SetUp() override
    {
        // Set before the base SetUp and different from the stored visit's method, so finding
        // Mifflin-St Jeor later shows that it came from the visit and not from the remembered
        // choice.
        TMethodPanel::RememberMethod(emDesign);
        RegisterWindow::SetUp();
        TPatient record;
        record.Name = u"Elena Sanz"_s;
        record.BirthDate = QDate(1981, 4, 3);
        record.RecordNumber = u"HC-0042"_s;
        TVisit first = SampleVisit(QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 60);
        first.Age = 45;
        first.Female = true;
        first.Method = u"mifflin_st_jeor"_s;
        first.Goal = 1;
        first.Waist = 80;
        first.Notes = u"Primera visita."_s;
        first.InternalNotes = u"Dudas sobre la adherencia."_s;
        Register().AddPatientWithVisit(record, first);
        // The id is read only after the add, which fills it in; the tests use it to list this
        // patient's visits.
        Patient = record.Id;
        SetClock(QDateTime(QDate(2027, 4, 10), QTime(9, 30)));
    }

    // The next visit typed and saved: 58 kg.
    void SaveNextVisit()
    {
        In("Edit8")->setText(u"58"_s);
        Click("SaveVisitButton");
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }

    // Ctrl+Shift+N, as the window's shortcut delivers it.
    void PressNextVisitKey()
    {
        QShortcut* key = nullptr;
        for (QShortcut* shortcut : Form->findChildren<QShortcut*>())
            if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N))
                key = shortcut;
        // A fatal check here leaves only this helper, not the calling test; it keeps the null
        // pointer from being used below.
        ASSERT_NE(key, nullptr);
        // Emitting the signal directly needs no keyboard focus or active window, which an
        // offscreen run may lack.
        emit key->activated();
    }

    qint64 Patient = 0;
};

TEST_F(NextVisit, FromTheRegisterWindowTheRecordIsFilledAndTheMeasuresAndNotesAreEmpty)
{
    TRegisterWindow* window = OpenRegister();
    Find<QLineEdit>(window, "SearchEdit")->setText(u"sanz"_s);
    // Selecting the only match is what gives the button a patient to work on.
    Find<QListWidget>(window, "PatientList")->setCurrentRow(0);
    auto* next = Find<QPushButton>(window, "NextVisitButton");
    ASSERT_TRUE(next->isEnabled());
    Click(next);

    EXPECT_EQ(In("Edit1")->text(), u"Elena Sanz"_s);
    EXPECT_EQ(Form->PatientPanel().RecordNumberEdit()->text(), u"HC-0042"_s);
    EXPECT_EQ(In("Edit3")->text(), u"46"_s) << "the age on today's date";
    EXPECT_EQ(In("Edit2")->text(), u"160"_s) << "an adult's height is kept";
    EXPECT_TRUE(In("Edit8")->text().isEmpty()) << "the weight is measured anew";
    EXPECT_TRUE(In<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    EXPECT_TRUE(In<QPlainTextEdit>("InternalNotesMemo")->toPlainText().isEmpty());
    const TMethodChoice choice = Form->MethodPanel().ReadChoice();
    EXPECT_EQ(choice.Method, emMifflinStJeor);
    EXPECT_EQ(choice.Goal, goPerder);
    EXPECT_FALSE(choice.Measures.Waist.has_value());
    // Fields filled in from the record must not count as work to save.
    EXPECT_FALSE(Form->HasUnsavedChanges()) << "nothing typed yet";
    // Typed before the save so that the second visit can be checked for its own internal notes
    // while the first keeps the old ones.
    In<QPlainTextEdit>("InternalNotesMemo")->setPlainText(u"Mejor adherencia."_s);
    EXPECT_TRUE(Form->HasUnsavedChanges()) << "the internal notes are work to save";

    SaveNextVisit();
    const QList<TVisit> visits = Register().PatientVisits(Patient);
    // Stops the test before either visit is indexed; the list runs from oldest to newest.
    ASSERT_EQ(visits.size(), 2);
    EXPECT_EQ(visits[0].Weight, 60) << "the first visit is untouched";
    EXPECT_EQ(visits[0].Notes, u"Primera visita."_s);
    EXPECT_EQ(visits[1].Weight, 58);
    EXPECT_EQ(visits[1].Age, 46);
    EXPECT_TRUE(visits[1].Notes.isEmpty());
    EXPECT_EQ(visits[0].InternalNotes, u"Dudas sobre la adherencia."_s);
    EXPECT_EQ(visits[1].InternalNotes, u"Mejor adherencia."_s);
    EXPECT_TRUE(Questions.empty()) << Questions.front().toStdString();
    // The visit joined the existing record instead of creating a second patient of the same name.
    EXPECT_EQ(Register().FindPatients(u"sanz"_s).size(), 1);
}

TEST_F(NextVisit, CtrlShiftNStartsTheNextVisitOfThePatientOnScreen)
{
    OpenVisit(OpenRegister(), u"sanz"_s, 0, 0);
    EXPECT_EQ(In<QPlainTextEdit>("InternalNotesMemo")->toPlainText(), u"Dudas sobre la adherencia."_s)
        << "read back with the visit";
    PressNextVisitKey();
    EXPECT_TRUE(In<QPlainTextEdit>("InternalNotesMemo")->toPlainText().isEmpty());
    EXPECT_TRUE(In("Edit8")->text().isEmpty());
    EXPECT_EQ(In("Edit3")->text(), u"46"_s);
    SaveNextVisit();
    EXPECT_EQ(Register().PatientVisits(Patient).size(), 2);
    EXPECT_TRUE(Questions.empty()) << Questions.front().toStdString();

    // Saved, the patient is still on screen: the key starts the visit after that one.
    PressNextVisitKey();
    // Same weight and an unchanged clock, yet a third visit is stored: a visit started with the
    // key is not taken for a repeat of the last one.
    SaveNextVisit();
    EXPECT_EQ(Register().PatientVisits(Patient).size(), 3);
}

// A typed name alone does not make a stored patient: the key shows one message and leaves the name
// as it was.
TEST_F(NextVisit, APatientNotInTheRegisterIsToldAndNothingChanges)
{
    In("Edit1")->setText(u"Nadie Registrado"_s);
    PressNextVisitKey();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].startsWith(u"La valoración en pantalla no es de un paciente del registro."_s));
    EXPECT_EQ(In("Edit1")->text(), u"Nadie Registrado"_s);
}

} // namespace
