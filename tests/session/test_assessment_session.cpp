// The assessment session's decisions without a window: unsaved work, what a save does, the age and
// the child on the visit's date, and the visit a later day saves.
#include "assessment_session.h"
#include "patient_dates.h"

#include "PdfClock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixes the clock at noon of `date` for the test's lifetime.
class FixedClock {
public:
    explicit FixedClock(QDate date)
    {
        SetClockForTesting([date] { return EncodeDateTime(date.year(), date.month(), date.day(), 12, 0, 0, 0); });
    }
    ~FixedClock() { SetClockForTesting({}); }
};

// The worked example's woman: 160 cm, 30 years, 60 kg.
TAssessmentEntry Woman(const QString& name = u"Ana Peña"_s)
{
    TAssessmentEntry entry;
    entry.Patient.Name = name;
    entry.Input.Height = 160;
    entry.Input.Age = 30;
    entry.Input.SleepHours = 8;
    entry.Input.Weight = 60;
    entry.Input.Female = true;
    return entry;
}

TPatient Stored(qint64 id, const QString& name)
{
    TPatient patient;
    patient.Id = id;
    patient.Name = name;
    return patient;
}

TVisit StoredVisit(qint64 id, const QDateTime& moment)
{
    TVisit visit;
    visit.Id = id;
    visit.Moment = moment;
    return visit;
}

} // namespace

// Each step of a day's work and what it leaves: unsaved work, and what "Guardar visita" does next.
TEST(AssessmentSession, UnsavedWorkAndWhatASaveDoes)
{
    const FixedClock clock(QDate(2026, 12, 18));
    TAssessmentEntry blank;
    blank.Input.Height = 0;
    blank.Input.Weight = 0;

    struct Step {
        const char* Name;
        std::function<void(TAssessmentSession&)> Do;
        bool Unsaved;
        TSaveStep Save;
    };
    const Step steps[] = {
        {"fresh", [&](TAssessmentSession& s) { s.Clear(blank); }, false, TSaveStep::NeedName},
        {"typed", [&](TAssessmentSession& s) { s.SetEntry(Woman()); }, true, TSaveStep::NewVisit},
        {"calculated: results change nothing to save",
         [&](TAssessmentSession& s) { s.SetResults(AssessWithMethod(Woman().Input, Woman().Split, {})); }, true,
         TSaveStep::NewVisit},
        {"saved", [&](TAssessmentSession& s) { s.Saved(Stored(7, u"Ana Peña"_s), StoredVisit(70, QDateTime(QDate(2026, 12, 18), QTime(12, 0)))); },
         false, TSaveStep::AlreadySaved},
        {"internal notes typed after saving count as well",
         [&](TAssessmentSession& s) {
             TAssessmentEntry e = Woman();
             e.InternalNotes = u"Valorar derivación a psicología."_s;
             s.SetEntry(e);
         },
         true, TSaveStep::AskUpdateOrNew},
        {"edited after saving: the notes count",
         [&](TAssessmentSession& s) {
             TAssessmentEntry e = Woman();
             e.Notes = u"Control en un mes."_s;
             s.SetEntry(e);
         },
         true, TSaveStep::AskUpdateOrNew},
        {"name written alike in case and blanks: still that patient's visit",
         [&](TAssessmentSession& s) {
             TAssessmentEntry e = s.Entry();
             e.Patient.Name = u"  ana   PEÑA "_s;
             s.SetEntry(e);
         },
         true, TSaveStep::AskUpdateOrNew},
        {"renamed to another patient: a new visit",
         [&](TAssessmentSession& s) {
             TAssessmentEntry e = s.Entry();
             e.Patient.Name = u"Ana Pena"_s;
             s.SetEntry(e);
         },
         true, TSaveStep::NewVisit},
        {"opened anew and re-saved unchanged",
         [&](TAssessmentSession& s) {
             s.Opened(Stored(7, u"Ana Peña"_s), StoredVisit(70, QDateTime(QDate(2026, 11, 2), QTime(9, 30))));
             s.SetEntry(Woman());
             s.MarkSaved();
         },
         false, TSaveStep::AlreadySaved},
        {"a weight typed again the same is no change",
         [&](TAssessmentSession& s) {
             TAssessmentEntry e = s.Entry();
             e.Input.Weight = 60.0;
             s.SetEntry(e);
         },
         false, TSaveStep::AlreadySaved},
        {"an empty PAL field and NaN fields compare equal to themselves",
         [&](TAssessmentSession& s) {
             TAssessmentEntry e = s.Entry();
             e.Choice.Measures.Waist = std::nan("");
             s.SetEntry(e);
             s.MarkSaved();
             s.SetEntry(e);
         },
         false, TSaveStep::AlreadySaved},
        {"cleared", [&](TAssessmentSession& s) { s.Clear(blank); }, false, TSaveStep::NeedName},
    };
    TAssessmentSession session;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Do(session);
        EXPECT_EQ(session.HasUnsavedChanges(), step.Unsaved);
        EXPECT_EQ(session.PlanSave(), step.Save);
    }
    // A stored visit deleted from the register meanwhile makes what is on screen a visit of its own.
    session.Opened(Stored(7, u"Ana Peña"_s), StoredVisit(70, QDateTime(QDate(2026, 11, 2), QTime(9, 30))));
    TAssessmentEntry edited = Woman();
    edited.Input.Weight = 59;
    session.SetEntry(edited);
    EXPECT_EQ(session.PlanSave(true), TSaveStep::AskUpdateOrNew);
    EXPECT_EQ(session.PlanSave(false), TSaveStep::NewVisit);

    // Both notes go into the visit a save makes, each in its own field.
    edited.Notes = u"Caminar 30 minutos al día."_s;
    edited.InternalNotes = u"Posible trastorno alimentario."_s;
    session.SetEntry(edited);
    const TVisit visit = session.NewVisit(QDateTime(QDate(2026, 12, 18), QTime(12, 0)), u" kcal"_s);
    EXPECT_EQ(visit.Notes, u"Caminar 30 minutos al día."_s);
    EXPECT_EQ(visit.InternalNotes, u"Posible trastorno alimentario."_s);
    EXPECT_EQ(session.UpdatedVisit(u" kcal"_s).InternalNotes, u"Posible trastorno alimentario."_s);
}

// A new visit's save carries one key for every attempt at the same entry, so a retry after a lost
// answer is stored once; a changed entry, or a visit stored, starts a save of its own.
TEST(AssessmentSession, ANewVisitKeepsItsSaveKeyUntilTheEntryChangesOrIsStored)
{
    TAssessmentSession session;
    TAssessmentEntry entry = Woman();
    session.SetEntry(entry);
    const QString first = session.NewVisitSaveKey();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(session.NewVisitSaveKey(), first);

    entry.Input.Weight = 59;
    session.SetEntry(entry);
    const QString edited = session.NewVisitSaveKey();
    EXPECT_NE(edited, first);
    EXPECT_EQ(session.NewVisitSaveKey(), edited);

    session.Saved(Stored(7, u"Ana Peña"_s), StoredVisit(70, QDateTime(QDate(2026, 11, 2), QTime(9, 30))));
    EXPECT_NE(session.NewVisitSaveKey(), edited);
}

TEST(AssessmentSession, TheUnsavedWorkQuestionNamesThePatient)
{
    TAssessmentSession session;
    EXPECT_EQ(session.UnsavedWorkQuestion(), u"La valoración en pantalla no está guardada."_s);
    session.SetEntry(Woman(u"  Ana   Peña "_s));
    EXPECT_EQ(session.UnsavedWorkQuestion(), u"La valoración de «Ana Peña» no está guardada."_s);
}

// The visit's date (the stored visit's, or today) decides the age, child or adult, and which birth
// dates are usable.
TEST(AssessmentSession, TheAgeAndTheChildOnTheVisitsDate)
{
    const FixedClock clock(QDate(2027, 4, 10));
    struct Case {
        const char* Name;
        const char* BirthDate;
        std::optional<QDate> Opened;   // the stored visit's date; none for a new assessment
        std::optional<int> Age;
        std::optional<int> ChildDays;
        bool Problem;
    };
    const Case cases[] = {
        {"adult, today", "03/04/1981", std::nullopt, 46, std::nullopt, false},
        {"adult, a visit of last year", "03/04/1981", QDate(2026, 5, 1), 45, std::nullopt, false},
        {"the day before the birthday", "11/04/1981", std::nullopt, 45, std::nullopt, false},
        {"a boy of 8", "15/12/2018", std::nullopt, 8, 3038, false},
        {"a youth of 18, still within the children's reference", "10/04/2008", QDate(2027, 4, 9), 18, 6938, false},
        {"born after the visit", "01/01/2027", QDate(2026, 5, 1), std::nullopt, std::nullopt, true},
        {"no such date", "31/02/2020", std::nullopt, std::nullopt, std::nullopt, true},
        {"nothing typed", "", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAssessmentSession session;
        TAssessmentEntry entry = Woman();
        entry.Patient.BirthDate = QString::fromLatin1(c.BirthDate);
        session.SetEntry(entry);
        if (c.Opened)
            session.Opened(Stored(1, entry.Patient.Name), StoredVisit(2, QDateTime(*c.Opened, QTime(10, 0))));
        EXPECT_EQ(session.VisitDate(), c.Opened.value_or(QDate(2027, 4, 10)));
        EXPECT_EQ(session.AgeFromBirthDate(), c.Age);
        const std::optional<TChildMeasure> child = session.Child();
        EXPECT_EQ(child ? std::optional(child->AgeDays) : std::nullopt, c.ChildDays);
        EXPECT_EQ(!session.BirthDateProblem().isEmpty(), c.Problem);
    }
}

// A visit opened on a later day and saved as a new visit takes the age on the new date from the
// birth date, and the method's energy follows it; without a birth date the typed age stands and
// the session says it may be out of date.
TEST(AssessmentSession, AVisitSavedAnewOnALaterDayHasThatDaysAge)
{
    const FixedClock clock(QDate(2027, 4, 10));
    const QDateTime now(QDate(2027, 4, 10), QTime(12, 0));
    TAssessmentEntry entry = Woman();
    entry.Input.Age = 45;
    entry.Choice.Method = emMifflinStJeor;
    entry.Patient.BirthDate = u"03/04/1981"_s;

    TAssessmentSession session;
    session.SetEntry(entry);
    session.Opened(Stored(1, entry.Patient.Name), StoredVisit(2, QDateTime(QDate(2026, 5, 1), QTime(10, 0))));
    session.MarkSaved();
    ASSERT_EQ(session.AgeFromBirthDate(), 45);

    const TVisit later = session.NewVisit(now, u" kcal"_s);
    EXPECT_EQ(later.Moment, now);
    EXPECT_EQ(later.Age, 46);
    // Mifflin-St Jeor, woman: 10 x 60 + 6.25 x 160 - 5 x 46 - 161 = 1209 kcal, times PAL 1.40.
    EXPECT_NEAR(later.DailyEnergy, 1209 * 1.40, 1e-9);
    EXPECT_FALSE(session.TypedAgeMayBeOutOfDate(now));
    // Updating the opened visit keeps its own date, and so its age.
    const TVisit updated = session.UpdatedVisit(u" kcal"_s);
    EXPECT_EQ(updated.Id, 2);
    EXPECT_EQ(updated.Moment, QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    EXPECT_EQ(updated.Age, 45);
    EXPECT_NEAR(updated.DailyEnergy, 1214 * 1.40, 1e-9);

    entry.Patient.BirthDate.clear();
    session.SetEntry(entry);
    EXPECT_EQ(session.NewVisit(now, u" kcal"_s).Age, 45);
    EXPECT_TRUE(session.TypedAgeMayBeOutOfDate(now));
    // Saved on the visit's own day there is nothing to bring up to date.
    EXPECT_FALSE(session.TypedAgeMayBeOutOfDate(QDateTime(QDate(2026, 5, 1), QTime(18, 0))));
}

// A boy's visit saved anew months later is assessed at his age on that day, not the opened visit's.
TEST(AssessmentSession, AChildsVisitSavedAnewIsAssessedAtTheNewAge)
{
    const FixedClock clock(QDate(2027, 4, 18));
    TAssessmentEntry entry;
    entry.Patient.Name = u"Pablo Ruiz"_s;
    entry.Patient.BirthDate = u"18/12/2018"_s;
    entry.Input = {.Height = 130, .Age = 8, .SleepHours = 9, .Weight = 31, .Female = false};
    entry.Position = TMeasuredPosition::Standing;
    TAssessmentSession session;
    session.SetEntry(entry);
    session.Opened(Stored(3, entry.Patient.Name), StoredVisit(4, QDateTime(QDate(2027, 2, 18), QTime(9, 0))));

    const TVisit later = session.NewVisit(QDateTime(QDate(2027, 4, 18), QTime(12, 0)), u" kcal"_s);
    EXPECT_EQ(later.Age, 8);
    EXPECT_EQ(later.MeasuredPosition, static_cast<int>(TMeasuredPosition::Standing));
    // 31 / 1.30² = 18.34; the visit keeps no adult chain.
    EXPECT_NEAR(later.Bmi, 31 / (1.30 * 1.30), 1e-9);
    EXPECT_EQ(later.IdealWeight, 0);
    EXPECT_EQ(later.IdealWeightText, u"no aplica"_s);
    // 8 years and 4 months on the new date, 8 years and 2 months on the opened one.
    ASSERT_TRUE(session.Child(QDate(2027, 4, 18)));
    EXPECT_EQ(session.Child(QDate(2027, 4, 18))->AgeDays, 3043);
    EXPECT_EQ(session.Child()->AgeDays, 2984);
}

// The patient a save creates or completes comes from the record as typed.
TEST(AssessmentSession, TheTypedRecordCompletesAStoredOne)
{
    TAssessmentSession session;
    TAssessmentEntry entry = Woman(u"  Ana   Peña "_s);
    entry.Patient.BirthDate = u"5/3/1980"_s;
    entry.Patient.RecordNumber = u" HC-12 "_s;
    session.SetEntry(entry);
    const TPatient typed = session.TypedPatient(true);
    EXPECT_EQ(typed.Id, 0);
    EXPECT_EQ(typed.Name, u"Ana Peña"_s);
    EXPECT_EQ(typed.BirthDate, QDate(1980, 3, 5));
    EXPECT_EQ(typed.RecordNumber, u"HC-12"_s);

    TPatient stored = Stored(9, u"Ana Peña"_s);
    const std::optional<TPatient> completed = session.CompletedRecord(stored);
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->BirthDate, QDate(1980, 3, 5));
    EXPECT_EQ(completed->RecordNumber, u"HC-12"_s);
    stored.RecordNumber = u"HC-1"_s;
    stored.BirthDate = QDate(1980, 3, 5);
    EXPECT_FALSE(session.CompletedRecord(stored)) << "a known record is never overwritten";
}

// A returning patient's next visit: what is kept from the record and the last visit, what is
// measured anew, and the age on the day.
TEST(AssessmentSession, TheNextVisitKeepsTheRecordAndChoicesAndEmptiesTheMeasures)
{
    TAssessmentEntry blank;
    blank.Input.Height = 0;
    blank.Input.Age = 0;
    blank.Input.Weight = 0;
    TVisit last = StoredVisit(4, QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    last.Height = 160;
    last.Age = 45;
    last.Weight = 60;
    last.Build = bdRobusta;
    last.Activity = alActiva;
    last.CarbPercent = 50;
    last.ProteinPercent = 20;
    last.FatPercent = 30;
    last.Method = u"mifflin_st_jeor"_s;
    last.Goal = goPerder;
    last.Waist = 80;
    last.Notes = u"Primera visita."_s;
    last.InternalNotes = u"Ansiedad con la comida."_s;
    const struct {
        const char* Name;
        QDate Birth;
        int Age;       // expected
        int Height;    // expected
    } cases[] = {
        {"adult with a birth date: today's age, height kept", QDate(1981, 4, 3), 46, 160},
        {"adult without one: the blank's age, to be typed", QDate(), 0, 160},
        {"child: the length is measured anew", QDate(2019, 1, 10), 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPatient patient = Stored(7, u"Elena Sanz"_s);
        patient.BirthDate = c.Birth;
        patient.RecordNumber = u"HC-0042"_s;
        patient.Female = false;
        const TAssessmentEntry next = NextVisitEntry(patient, last, blank, QDate(2027, 4, 10));
        EXPECT_EQ(next.Patient.Name, u"Elena Sanz"_s);
        EXPECT_EQ(next.Patient.BirthDate, c.Birth.isValid() ? c.Birth.toString(u"dd/MM/yyyy"_s) : QString());
        EXPECT_EQ(next.Patient.RecordNumber, u"HC-0042"_s);
        EXPECT_FALSE(next.Input.Female) << "the record's sex";
        EXPECT_EQ(next.Input.Age, c.Age);
        EXPECT_EQ(next.Input.Height, c.Height);
        EXPECT_EQ(next.Input.Weight, 0);
        EXPECT_EQ(next.Input.Build, bdRobusta);
        EXPECT_EQ(next.Input.Activity, alActiva);
        EXPECT_EQ(next.Split.Carbohydrate, 50);
        EXPECT_EQ(next.Split.Fat, 30);
        EXPECT_EQ(next.Choice.Method, emMifflinStJeor);
        EXPECT_EQ(next.Choice.Goal, goPerder);
        EXPECT_FALSE(next.Choice.Measures.Any());
        EXPECT_TRUE(next.Notes.isEmpty());
        EXPECT_TRUE(next.InternalNotes.isEmpty());
    }

    // A patient with no visit yet: the record and the blank's choices.
    blank.Split = {55, 15, 30};
    const TAssessmentEntry first = NextVisitEntry(Stored(8, u"Luis Gómez"_s), std::nullopt, blank, QDate(2027, 4, 10));
    EXPECT_EQ(first.Patient.Name, u"Luis Gómez"_s);
    EXPECT_EQ(first.Split.Carbohydrate, 55);
    EXPECT_EQ(first.Split.Fat, 30);
    EXPECT_EQ(first.Choice.Method, emDesign);
}

// A next visit on screen belongs to its patient while the name is theirs: a save adds a visit
// and asks nothing about updating; renamed, it is a new assessment like any other.
TEST(AssessmentSession, ANextVisitIsItsPatientsWhileTheNameIsTheirs)
{
    TAssessmentSession session;
    TPatient patient = Stored(7, u"Elena Sanz"_s);
    session.Clear(Woman(u"Elena Sanz"_s));
    session.StartNextVisit(patient);
    EXPECT_EQ(session.RegisterPatientId(), std::optional<qint64>(7));
    ASSERT_TRUE(session.NextVisitPatient());
    EXPECT_EQ(session.NextVisitPatient()->Id, 7);
    EXPECT_EQ(session.StoredVisit(), nullptr);
    EXPECT_EQ(session.PlanSave(), TSaveStep::NewVisit);

    TAssessmentEntry renamed = session.Entry();
    renamed.Patient.Name = u"Otra Persona"_s;
    session.SetEntry(renamed);
    EXPECT_FALSE(session.RegisterPatientId());
    EXPECT_FALSE(session.NextVisitPatient());

    // Saved, the visit is the stored one and the next-visit mark is gone.
    renamed.Patient.Name = u"elena  sanz"_s;
    session.SetEntry(renamed);
    EXPECT_TRUE(session.NextVisitPatient()) << "case and blanks aside, the name is still hers";
    session.Saved(patient, StoredVisit(12, QDateTime(QDate(2027, 4, 10), QTime(9, 30))));
    EXPECT_FALSE(session.NextVisitPatient());
    EXPECT_EQ(session.RegisterPatientId(), std::optional<qint64>(7));
}
