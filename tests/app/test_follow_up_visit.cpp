// A visit opened from the register on a later day and saved as a new visit: the new visit, the
// screen and its report all speak of the new date, as the session decides.
#include "register_window_fixture.h"

#include "method_panel.h"
#include "patient_panel.h"
#include "report_settings_scope.h"

namespace {

class FollowUpVisit : public RegisterWindow {
protected:
    void SetUp() override
    {
        TMethodPanel::RememberMethod(emDesign);
        RegisterWindow::SetUp();
    }

    // A patient of the register with one visit at `moment`.
    qint64 AddPatientWithVisit(const TPatient& record, TVisit visit)
    {
        TPatient patient = record;
        Register().AddPatientWithVisit(patient, visit);
        return patient.Id;
    }

    QString Text(const char* label) { return In<QLabel>(label)->text(); }

    // Opens the patient's only visit and saves it, with a note added, as a new visit.
    TVisit SaveAnew(const QString& search)
    {
        OpenVisit(OpenRegister(), search, 0, 0);
        In<QPlainTextEdit>("Memo1")->setPlainText(u"Control."_s);
        ChoiceAnswer = 1;  // "Visita &nueva"
        Click("SaveVisitButton");
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        const QList<TPatient> found = Register().FindPatients(search);
        EXPECT_EQ(found.size(), 1);
        const QList<TVisit> visits = Register().PatientVisits(found.value(0).Id);
        EXPECT_EQ(visits.size(), 2);
        return visits.value(1);
    }

    // The report's text as pdftotext reads it back.
    std::string ReportText(const char* file)
    {
        Click("Button3");
        EXPECT_FALSE(Form2.isNull());
        if (Form2.isNull())
            return {};
        SaveAnswer = Path(file);
        Click(Find<QPushButton>(Form2, "Button1"));
        return RunTool("pdftotext -layout '" + (Folder / file).string() + "' -").Output;
    }
};

// Born 03/04/1981, seen on 01/05/2026 at 45 and again on 10/04/2027 at 46: the new visit, the
// screen and the report have 46, and Mifflin-St Jeor uses it (10 x 60 + 6.25 x 160 - 5 x 46 - 161
// = 1209 kcal, times PAL 1.40 = 1692.6).
TEST_F(FollowUpVisit, AnAdultsNewVisitHasTheNewDatesAge)
{
    TPatient record;
    record.Name = u"Elena Sanz"_s;
    record.BirthDate = QDate(1981, 4, 3);
    TVisit first = SampleVisit(QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 60);
    first.Age = 45;
    first.Female = true;
    first.Method = u"mifflin_st_jeor"_s;
    AddPatientWithVisit(record, first);
    SetClock(QDateTime(QDate(2027, 4, 10), QTime(9, 30)));

    const TVisit later = SaveAnew(u"sanz"_s);
    EXPECT_EQ(later.Moment, QDateTime(QDate(2027, 4, 10), QTime(9, 30)));
    EXPECT_EQ(later.Age, 46);
    EXPECT_NEAR(later.DailyEnergy, 1692.6, 1e-9);
    EXPECT_EQ(In("Edit3")->text(), u"46"_s);
    EXPECT_FALSE(Form->HasUnsavedChanges());
    EXPECT_TRUE(Form->ResultsCurrent());
    const std::string text = ReportText("elena.pdf");
    EXPECT_NE(text.find("Edad: 46 años"), std::string::npos) << text;
    EXPECT_EQ(text.find("45 años"), std::string::npos) << text;
}

// Without a birth date the typed age stands, and the message says it may be out of date.
TEST_F(FollowUpVisit, WithoutABirthDateTheTypedAgeStandsAndIsFlagged)
{
    TPatient record;
    record.Name = u"Elena Sanz"_s;
    TVisit first = SampleVisit(QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 60);
    first.Age = 45;
    AddPatientWithVisit(record, first);
    SetClock(QDateTime(QDate(2027, 4, 10), QTime(9, 30)));

    EXPECT_EQ(SaveAnew(u"sanz"_s).Age, 45);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().toStdString(), u"Visita guardada en el registro: Elena Sanz, 10/4/2027 9:30.\nLa edad escrita, 45, es "
                               u"la de la visita del 1/5/2026: sin fecha de nacimiento no se puede poner al día. "
                               u"Revísela."_s.toStdString());
}

// A boy seen at 8 years and 2 months and again two months later (WHO's months of 30.4375 days): the screen after saving shows
// his BMI-for-age at the new age, the same figures his saved visit gives when opened again and
// his report prints.
TEST_F(FollowUpVisit, AChildsNewVisitIsAssessedAtTheNewAgeOnScreenAndOnPaper)
{
    TPatient record;
    record.Name = u"Pablo Ruiz"_s;
    record.Female = false;
    record.BirthDate = QDate(2018, 12, 18);
    TVisit first = SampleVisit(QDateTime(QDate(2027, 2, 18), QTime(10, 0)), 31);
    first.Female = false;
    first.Height = 130;
    first.Age = 8;
    first.Method = u"iom_2005_eer"_s;
    first.MeasuredPosition = 2;
    AddPatientWithVisit(record, first);
    SetClock(QDateTime(QDate(2027, 4, 18), QTime(9, 30)));

    OpenVisit(OpenRegister(), u"ruiz"_s, 0, 0);
    const QString opened = Text("Label31");
    const TVisit later = SaveAnew(u"ruiz"_s);
    EXPECT_EQ(later.Age, 8);
    const QString afterSave = Text("Label31");
    EXPECT_NE(afterSave, opened) << "two months later the same BMI has another z";
    EXPECT_TRUE(Form->ResultsCurrent());

    // Opened again from the register, the saved visit shows what the screen showed.
    Click("NewAssessmentButton");
    OpenVisit(OpenRegister(), u"ruiz"_s, 0, 1);
    EXPECT_EQ(Text("Label31"), afterSave);
    const std::string text = ReportText("pablo.pdf");
    const std::string z = afterSave.mid(afterSave.indexOf(u"(z"_s)).section(u')', 0, 0).toStdString();
    EXPECT_NE(text.find(z), std::string::npos) << z << "\n" << text;
    EXPECT_NE(text.find("8 años y 3 meses"), std::string::npos) << text;
}

} // namespace
