// One patient's assessment as the window holds it, without the window: the patient's record as
// typed, the inputs and choices, the notes, the stored visit it came from, what was last saved and
// the current results. Every decision about them lives here (are the results current, is there
// unsaved work, what a save does, the age on the visit's date, child or adult); the window shows
// the session, forwards the user's edits and asks the questions the decisions return.
#pragma once

#include "PatientRegister.h"
#include "method_assessment.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The patient's record as typed.
struct TPatientEntry {
    QString Name;
    QString BirthDate;      // "dd/mm/aaaa", or what the user typed instead
    QString RecordNumber;
};

// Everything the user enters for one assessment. A field that holds no number reads as the
// window's readers make it (a value out of range, or NaN for the method's fields).
struct TAssessmentEntry {
    TPatientEntry Patient;
    TAssessmentInput Input;
    TMacroSplit Split{55, 15, 30};
    TMethodChoice Choice;
    TMeasuredPosition Position = TMeasuredPosition::Unknown;
    QString Notes;           // the recommendations: printed in the report
    QString InternalNotes;   // the practitioner's own: kept with the visit, never printed
};

// Whether two entries hold the same values (NaN fields count as equal to each other).
bool SameEntry(const TAssessmentEntry& a, const TAssessmentEntry& b);

// The visit of the register that the assessment came from (opened, or saved in this session).
struct TStoredVisitRef {
    qint64 PatientId = 0;
    qint64 VisitId = 0;
    QDateTime Moment;
    QString PatientName;
    TRecordVersion Saved;   // the visit's version as read or saved last, for a conditional update
};

// A returning patient's next visit on `today`, from `blank` (the window's empty assessment): the
// record as stored (name, birth date, record number), the sex, and from the last visit (if any) an
// adult's height, the build, the activity, the method, goal and split; the age on `today` from the
// birth date (the blank's age without one, for the user to type); weight, measures and both notes
// empty.
TAssessmentEntry NextVisitEntry(const TPatient& patient, const std::optional<TVisit>& last,
                                const TAssessmentEntry& blank, const QDate& today);

// What "Guardar visita" does with the assessment on screen.
enum class TSaveStep {
    NeedName,        // no name typed: nothing saved, the user is told to type it
    NewVisit,        // a new visit, dated now, of the patient the name means
    AlreadySaved,    // the stored visit, unchanged: nothing saved, the user is told
    AskUpdateOrNew,  // the stored visit, changed: update it (its date kept) or save a new one
};

// The result texts a visit keeps, as the window shows them.
struct TResultTexts {
    QString IdealWeight, CaloricRequirement, BasalValue, ActivityValue, Thermogenesis;
    QString CarbGrams, ProteinGrams, FatGrams;
};
// The texts of `assessment`'s figures with the user's decimal separator: the program's chain only
// for its own method, "no aplica" where a figure does not apply. `caloriesSuffix` follows the
// caloric requirement (" kcal", or the original " KCal").
TResultTexts ResultTexts(const TMethodAssessment& assessment, const QString& caloriesSuffix);

// The method choice a visit stored. Visits saved before there was a choice read as the program's
// own method, keeping the weight, with no measures.
TMethodChoice VisitMethodChoice(const TVisit& visit);

// A number as the results write it ("62,5" with the user's decimal comma; "0" for none).
QString ResultNumberText(double value);

class TAssessmentSession {
public:
    TAssessmentSession();

    // What the user has entered; the window forwards every edit.
    const TAssessmentEntry& Entry() const { return FEntry; }
    void SetEntry(const TAssessmentEntry& entry);

    // The results: current while they are those of the entry as it is (any edit of an input or a
    // choice makes them stale; the notes, internal or not, and the record number do not).
    void SetResults(const TMethodAssessment& assessment);
    void ClearResults();
    const std::optional<TMethodAssessment>& Results() const { return FResults; }
    bool ResultsCurrent() const { return FResults.has_value(); }

    // The stored visit while the typed name is still its patient's (apart from case and blanks);
    // none for a new assessment or once the name names someone else.
    const TStoredVisitRef* StoredVisit() const;
    std::optional<QDateTime> OpenedVisitMoment() const;
    std::optional<qint64> RegisterPatientId() const;

    // The date the assessment speaks of: the stored visit's, or today's for a new one.
    QDate VisitDate() const;
    // The typed birth date when usable for that date; what is wrong with it otherwise.
    std::optional<QDate> BirthDate() const;
    QString BirthDateProblem() const;
    // The age on the visit's date from the birth date; none without a usable one.
    std::optional<int> AgeFromBirthDate() const;
    // A child or adolescent on `date` (the visit's date when none): a usable birth date and an
    // age under 229 months, with how the length was measured. None for an adult.
    std::optional<TChildMeasure> Child(std::optional<QDate> date = std::nullopt) const;

    // Whether the entry differs from what was last saved, opened or cleared.
    bool HasUnsavedChanges() const;
    // The question before unsaved work is dropped: "La valoración de «Ana» no está guardada."
    QString UnsavedWorkQuestion() const;
    // What a save does now; `storedStillThere` says whether the stored visit is still in the
    // register (deleted meanwhile, what is on screen becomes a visit of its own).
    TSaveStep PlanSave(bool storedStillThere = true) const;

    // The entry as a new visit at `moment`, with the age and a child's figures on that moment's
    // date (from the birth date; the typed age without one), assessed anew. Throws nothing; call
    // it for an entry that passed the window's checks.
    TVisit NewVisit(const QDateTime& moment, const QString& caloriesSuffix) const;
    // The key that makes a save of the entry as a new visit happen once: the same for every attempt
    // while the entry is unchanged and not known to be stored, so a save retried after the server's
    // answer was lost finds the visit its first attempt stored instead of adding it again.
    QString NewVisitSaveKey();
    // The entry written over the stored visit, its date kept.
    TVisit UpdatedVisit(const QString& caloriesSuffix) const;
    // A new visit at `moment` keeps a typed age that was the age on an earlier date: without a
    // birth date it cannot be brought up to date, and the user should check it.
    bool TypedAgeMayBeOutOfDate(const QDateTime& moment) const;

    // The patient as typed (not yet stored; Id 0), of the given sex.
    TPatient TypedPatient(bool female) const;
    // The stored patient with what the typed record adds (a birth date, a record number it lacks);
    // none when it adds nothing.
    std::optional<TPatient> CompletedRecord(const TPatient& stored) const;

    // What is entered now counts as saved (or opened, or blank).
    void MarkSaved();
    // A visit of the register is on screen (its entry is set by the window as it shows it).
    void Opened(const TPatient& patient, const TVisit& visit);
    // The entry was saved as `visit` of `patient`.
    void Saved(const TPatient& patient, const TVisit& visit);
    // A blank assessment: no stored visit, no results.
    void Clear(const TAssessmentEntry& blank);
    // A new visit of `patient` of the register is on screen: it is theirs while the typed name
    // is, and a save adds it to them without asking whether to update another.
    void StartNextVisit(const TPatient& patient);
    // The stored visit was written again (this session's update went through).
    void SetStoredVersion(const TRecordVersion& saved)
    {
        if (FStored)
            FStored->Saved = saved;
    }
    // The stored visit is gone from the register.
    void ForgetStoredVisit() { FStored.reset(); }
    // The register's patient of the assessment on screen: the stored visit's, or the patient whose
    // next visit this is, while the typed name is still theirs.
    std::optional<TPatient> NextVisitPatient() const;

private:
    // The entry as a visit at `moment`, assessed for the child on `date` when there is one.
    TVisit VisitAt(const QDateTime& moment, const QString& caloriesSuffix) const;

    TAssessmentEntry FEntry;
    TAssessmentEntry FSaved;
    std::optional<TStoredVisitRef> FStored;
    // The patient a next visit on screen belongs to (no visit of theirs is on screen).
    std::optional<TStoredVisitRef> FNextOf;
    std::optional<TMethodAssessment> FResults;
    // The entry a new visit's save key was made for, and the key.
    std::optional<TAssessmentEntry> FKeyedEntry;
    QString FSaveKey;
};
