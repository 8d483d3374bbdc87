/*
 * Keeps one assessment as typed, derives its date, age and child status on demand, and turns it
 * into a visit record. FSaved is the copy FEntry is compared with; FStored and FNextOf link the
 * entry to the register and count only while the typed name matches their patient's. NewVisit and
 * UpdatedVisit both build their record in VisitAt, which assesses afresh and does not read
 * FResults. A caller sets the entry, asks PlanSave, builds the visit, and reports the stored
 * outcome through Saved.
 */
#include "assessment_session.h"

#include "number_text.h"
#include "patient_dates.h"
#include "patient_match.h"

#include <QLocale>
#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kNotApplicable = u"no aplica"_s;

bool SameNumber(double a, double b)
{
    // NaN is unequal even to itself, so without the second test a field holding no number would
    // leave an entry looking changed right after it was saved.
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || SameNumber(*a, *b));
}

bool SameInput(const TAssessmentInput& a, const TAssessmentInput& b)
{
    return a.Height == b.Height && a.Age == b.Age && a.SleepHours == b.SleepHours && SameNumber(a.Weight, b.Weight) &&
           a.Female == b.Female && a.Build == b.Build && a.Activity == b.Activity;
}

bool SameChoice(const TMethodChoice& a, const TMethodChoice& b)
{
    return a.Method == b.Method && SameNumber(a.Pal, b.Pal) && a.Goal == b.Goal &&
           SameNumber(a.Adjustment, b.Adjustment) && SameNumber(a.Measures.Waist, b.Measures.Waist) &&
           SameNumber(a.Measures.Hip, b.Measures.Hip) && SameNumber(a.Measures.BodyFat, b.Measures.BodyFat);
}

QString RegionalResult(double value)
{
    return QString::fromStdString(FormatResult(value, QLocale::system().decimalPoint().toStdString()));
}

} // namespace

bool SameEntry(const TAssessmentEntry& a, const TAssessmentEntry& b)
{
    // Texts are compared exactly, so a trailing blank in the name counts as an edit although
    // SameName still sees the same patient. HasUnsavedChanges and NewVisitSaveKey rest on this: a
    // field left out here could change without either noticing.
    return a.Patient.Name == b.Patient.Name && a.Patient.BirthDate == b.Patient.BirthDate &&
           a.Patient.RecordNumber == b.Patient.RecordNumber && SameInput(a.Input, b.Input) &&
           a.Split.Carbohydrate == b.Split.Carbohydrate && a.Split.Protein == b.Split.Protein &&
           a.Split.Fat == b.Split.Fat && SameChoice(a.Choice, b.Choice) && a.Position == b.Position &&
           a.Notes == b.Notes && a.InternalNotes == b.InternalNotes;
}

QString ResultNumberText(double value)
{
    const QString text = RegionalResult(value);
    return text.isEmpty() ? u"0"_s : text;
}

// Figures are first written under the assessed method's EnergyApplies, then later steps overwrite
// some with "no aplica". Grams thus need EnergyApplies and SplitApplies, the chain needs emDesign
// with its own energy, and the ideal weight needs both energy flags but no particular method.
TResultTexts ResultTexts(const TMethodAssessment& a, const QString& caloriesSuffix)
{
    // Where the ideal-weight formula gives no positive weight, the chain and the grams after it
    // are no figures at all: they say so instead of showing negative calories.
    const auto figure = [applies = a.EnergyApplies](double value, const QString& suffix = {}) {
        return applies ? ResultNumberText(value) + suffix : kNotApplicable;
    };
    const TAssessmentResult& energy = a.Design.Energy;
    TResultTexts texts{
        .IdealWeight = figure(energy.IdealWeight, u" kg"_s),
        .CaloricRequirement = figure(energy.CaloricRequirement, caloriesSuffix),
        .BasalValue = figure(energy.BasalValue),
        .ActivityValue = figure(energy.ActivityValue),
        .Thermogenesis = figure(energy.Thermogenesis),
        .CarbGrams = figure(a.Grams.Carbohydrate),
        .ProteinGrams = figure(a.Grams.Protein),
        .FatGrams = figure(a.Grams.Fat),
    };
    // The program's chain belongs to its own method; another method's figures are in its column.
    // No split for an infant under 12 months: no grams at all.
    if (!a.SplitApplies) {
        for (QString* text : {&texts.CarbGrams, &texts.ProteinGrams, &texts.FatGrams})
            *text = kNotApplicable;
    }
    if (a.Method != emDesign || !a.Design.EnergyApplies) {
        for (QString* text : {&texts.CaloricRequirement, &texts.BasalValue, &texts.ActivityValue, &texts.Thermogenesis})
            *text = kNotApplicable;
    }
    if (!a.Design.EnergyApplies)
        texts.IdealWeight = kNotApplicable;
    return texts;
}

TMethodChoice VisitMethodChoice(const TVisit& visit)
{
    TMethodChoice choice;
    choice.Method = MethodFromCode(visit.Method.toStdString()).value_or(emDesign);
    choice.Pal = visit.Pal;
    // The stored goal is checked before the cast, so a number outside goMantener to goGanar reads
    // as goMantener instead of becoming a meaningless enumerator.
    choice.Goal = visit.Goal >= goMantener && visit.Goal <= goGanar ? static_cast<TGoal>(visit.Goal) : goMantener;
    choice.Adjustment = visit.Adjustment;
    choice.Measures = {visit.Waist, visit.Hip, visit.BodyFat};
    return choice;
}

TAssessmentSession::TAssessmentSession() = default;

// Leaves FResults alone, and ResultsCurrent only tells whether results are held, so after an edit
// that makes them stale the caller must also call ClearResults.
void TAssessmentSession::SetEntry(const TAssessmentEntry& entry)
{
    FEntry = entry;
}

void TAssessmentSession::SetResults(const TMethodAssessment& assessment)
{
    FResults = assessment;
}

void TAssessmentSession::ClearResults()
{
    FResults.reset();
}

// A differing name hides FStored without dropping it, so typing the name back restores the link.
// The pointer leads into FStored and must not be kept across calls that reset or replace it.
const TStoredVisitRef* TAssessmentSession::StoredVisit() const
{
    return FStored && SameName(FStored->PatientName, FEntry.Patient.Name) ? &*FStored : nullptr;
}

std::optional<QDateTime> TAssessmentSession::OpenedVisitMoment() const
{
    const TStoredVisitRef* stored = StoredVisit();
    return stored ? std::optional(stored->Moment) : std::nullopt;
}

std::optional<qint64> TAssessmentSession::RegisterPatientId() const
{
    if (const TStoredVisitRef* stored = StoredVisit())
        return stored->PatientId;
    if (FNextOf && SameName(FNextOf->PatientName, FEntry.Patient.Name))
        return FNextOf->PatientId;
    return std::nullopt;
}

QDate TAssessmentSession::VisitDate() const
{
    // Changing the name to someone else's hides the stored visit, so this date, and the age and
    // child status derived from it, move to today.
    if (const TStoredVisitRef* stored = StoredVisit())
        return stored->Moment.date();
    return CurrentMoment().date();
}

std::optional<QDate> TAssessmentSession::BirthDate() const
{
    return UsableBirthDate(FEntry.Patient.BirthDate, VisitDate());
}

QString TAssessmentSession::BirthDateProblem() const
{
    return ::BirthDateProblem(FEntry.Patient.BirthDate, VisitDate());
}

std::optional<int> TAssessmentSession::AgeFromBirthDate() const
{
    const std::optional<QDate> birth = BirthDate();
    return birth ? std::optional(AgeInYears(*birth, VisitDate())) : std::nullopt;
}

// The birth date is checked against the requested date, so VisitAt can ask about a day other than
// VisitDate. Day 0 and LastReferenceDay itself both still give a child.
std::optional<TChildMeasure> TAssessmentSession::Child(std::optional<QDate> date) const
{
    const QDate on = date.value_or(VisitDate());
    const std::optional<QDate> birth = UsableBirthDate(FEntry.Patient.BirthDate, on);
    if (!birth)
        return std::nullopt;
    const int days = AgeDaysOn(*birth, on);
    if (days < 0 || days > LastReferenceDay)
        return std::nullopt;
    return TChildMeasure{days, FEntry.Position};
}

bool TAssessmentSession::HasUnsavedChanges() const
{
    // FSaved moves only in MarkSaved, Saved and Clear. Opened and StartNextVisit leave it, so
    // after setting an opened visit's entry the caller needs MarkSaved, or the visit may read as
    // changed.
    return !SameEntry(FEntry, FSaved);
}

QString TAssessmentSession::UnsavedWorkQuestion() const
{
    const QString name = FEntry.Patient.Name.simplified();
    return name.isEmpty() ? u"La valoración en pantalla no está guardada."_s
                          : u"La valoración de «%1» no está guardada."_s.arg(name);
}

// The order decides: a missing name comes first, and a stored visit gone from the register gives
// NewVisit even when nothing was edited, since AlreadySaved would leave the entry unstored.
TSaveStep TAssessmentSession::PlanSave(bool storedStillThere) const
{
    if (FEntry.Patient.Name.trimmed().isEmpty())
        return TSaveStep::NeedName;
    if (!StoredVisit() || !storedStillThere)
        return TSaveStep::NewVisit;
    return HasUnsavedChanges() ? TSaveStep::AskUpdateOrNew : TSaveStep::AlreadySaved;
}

// Works on copies of the input and choice, so the entry keeps its typed age and method even when
// the visit gets others. Id, PatientId and Saved are left for UpdatedVisit to fill.
TVisit TAssessmentSession::VisitAt(const QDateTime& moment, const QString& caloriesSuffix) const
{
    TAssessmentInput input = FEntry.Input;
    const QDate date = moment.date();
    // The age is the age on the visit's own date whenever the birth date gives it.
    if (const std::optional<QDate> birth = UsableBirthDate(FEntry.Patient.BirthDate, date))
        input.Age = AgeInYears(*birth, date);
    const std::optional<TChildMeasure> child = Child(date);
    TMethodChoice choice = FEntry.Choice;
    // A non-empty refusal means the method does not fit this input or child. The replacement goes
    // into the choice before assessing, so the stored code and the figures belong to the same
    // method.
    if (!MethodRefusal(input, choice, child).empty())
        choice.Method = FallbackMethod(input, child);
    const TMethodAssessment method = AssessWithMethod(input, FEntry.Split, choice, child);
    // The program's own figures; a child's visit keeps no adult figure: no ideal weight or chain,
    // the BMI of the corrected length and its class by age.
    TAssessment assessment = method.Design;
    // Only the copy is emptied: method.Design keeps its energy, and ResultTexts below reads
    // method, not this copy.
    if (child)
        assessment.Energy = {};

    TVisit visit;
    visit.Moment = moment;
    visit.Height = input.Height;
    visit.Age = input.Age;
    visit.SleepHours = input.SleepHours;
    visit.Weight = input.Weight;
    visit.Female = input.Female;
    visit.Build = input.Build;
    visit.Activity = input.Activity;
    visit.CarbPercent = FEntry.Split.Carbohydrate;
    visit.ProteinPercent = FEntry.Split.Protein;
    visit.FatPercent = FEntry.Split.Fat;
    visit.Notes = FEntry.Notes;
    visit.InternalNotes = FEntry.InternalNotes;

    visit.IdealWeight = assessment.Energy.IdealWeight;
    visit.CaloricRequirement = assessment.Energy.CaloricRequirement;
    visit.BasalValue = assessment.Energy.BasalValue;
    visit.ActivityValue = assessment.Energy.ActivityValue;
    visit.Thermogenesis = assessment.Energy.Thermogenesis;
    visit.Bmi = assessment.Bmi;

    const TResultTexts texts = ResultTexts(method, caloriesSuffix);
    visit.IdealWeightText = texts.IdealWeight;
    visit.CaloricRequirementText = texts.CaloricRequirement;
    visit.BasalValueText = texts.BasalValue;
    visit.ActivityValueText = texts.ActivityValue;
    visit.ThermogenesisText = texts.Thermogenesis;
    visit.CarbGramsText = texts.CarbGrams;
    visit.ProteinGramsText = texts.ProteinGrams;
    visit.FatGramsText = texts.FatGrams;
    // RegionalResult is used directly, so a BMI that formats to nothing stays blank instead of
    // turning into "0".
    visit.BmiText = RegionalResult(assessment.Bmi);
    visit.BmiClassText = QString::fromStdString(assessment.BmiClass);
    visit.MeasuredPosition = child ? static_cast<int>(child->Position) : 0;

    visit.Method = QString::fromLatin1(MethodInfo(choice.Method).Code);
    visit.Pal = choice.Method == emDesign ? std::nullopt : choice.Pal;
    visit.Goal = choice.Goal;
    visit.Adjustment = choice.Goal == goMantener ? std::nullopt : std::optional(method.Goal.Adjustment);
    visit.Waist = choice.Measures.Waist;
    visit.Hip = choice.Measures.Hip;
    visit.BodyFat = choice.Measures.BodyFat;
    visit.DailyEnergy = method.EnergyApplies ? method.Goal.Energy : 0;
    visit.CarbGrams = method.Grams.Carbohydrate;
    visit.ProteinGrams = method.Grams.Protein;
    visit.FatGrams = method.Grams.Fat;
    return visit;
}

TVisit TAssessmentSession::NewVisit(const QDateTime& moment, const QString& caloriesSuffix) const
{
    return VisitAt(moment, caloriesSuffix);
}

QString TAssessmentSession::NewVisitSaveKey()
{
    // Only the last keyed entry is remembered: asking for entry A, then B, then A again gives
    // three different keys. Opened, Saved, Clear and StartNextVisit reset FKeyedEntry, so even an
    // identical entry gets a fresh key after them.
    if (!FKeyedEntry || !SameEntry(*FKeyedEntry, FEntry)) {
        FKeyedEntry = FEntry;
        FSaveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return FSaveKey;
}

TVisit TAssessmentSession::UpdatedVisit(const QString& caloriesSuffix) const
{
    const TStoredVisitRef* stored = StoredVisit();
    // Assessing at the stored moment computes the age for that day, not for today. Without a
    // stored visit the record is dated now and the ids below are not filled.
    TVisit visit = VisitAt(stored ? stored->Moment : CurrentMoment(), caloriesSuffix);
    if (stored) {
        visit.Id = stored->VisitId;
        visit.PatientId = stored->PatientId;
        visit.Saved = stored->Saved;
    }
    return visit;
}

bool TAssessmentSession::TypedAgeMayBeOutOfDate(const QDateTime& moment) const
{
    const TStoredVisitRef* stored = StoredVisit();
    // Dates are compared, not times: with a visit stored on 10 March, a typed age of 40 and no
    // usable birth date, this is false later on 10 March and true from 11 March.
    return stored && stored->Moment.date() < moment.date() &&
           !UsableBirthDate(FEntry.Patient.BirthDate, moment.date()) && FEntry.Input.Age > 0;
}

TPatient TAssessmentSession::TypedPatient(bool female) const
{
    TPatient patient;
    patient.Name = FEntry.Patient.Name.simplified();
    patient.Female = female;
    patient.BirthDate = BirthDate().value_or(QDate());
    patient.RecordNumber = FEntry.Patient.RecordNumber.simplified();
    return patient;
}

// Fills gaps only: a stored birth date or record number is not replaced even if the typed one
// differs. If the record lacks both and only the number is typed, just the number is added.
std::optional<TPatient> TAssessmentSession::CompletedRecord(const TPatient& stored) const
{
    const TPatient typed = TypedPatient(stored.Female);
    TPatient updated = stored;
    if (!updated.BirthDate.isValid())
        updated.BirthDate = typed.BirthDate;
    if (updated.RecordNumber.isEmpty())
        updated.RecordNumber = typed.RecordNumber;
    if (updated.BirthDate == stored.BirthDate && updated.RecordNumber == stored.RecordNumber)
        return std::nullopt;
    return updated;
}

void TAssessmentSession::MarkSaved()
{
    FSaved = FEntry;
}

void TAssessmentSession::Opened(const TPatient& patient, const TVisit& visit)
{
    FKeyedEntry.reset();
    FStored = TStoredVisitRef{patient.Id, visit.Id, visit.Moment, patient.Name, visit.Saved};
    FNextOf.reset();
}

void TAssessmentSession::Saved(const TPatient& patient, const TVisit& visit)
{
    FKeyedEntry.reset();
    FStored = TStoredVisitRef{patient.Id, visit.Id, visit.Moment, patient.Name, visit.Saved};
    FNextOf.reset();
    FSaved = FEntry;
}

void TAssessmentSession::Clear(const TAssessmentEntry& blank)
{
    FKeyedEntry.reset();
    FStored.reset();
    FNextOf.reset();
    FResults.reset();
    FEntry = blank;
    FSaved = blank;
}

void TAssessmentSession::StartNextVisit(const TPatient& patient)
{
    FKeyedEntry.reset();
    FStored.reset();
    FResults.reset();
    // Only the patient's id and name are read from FNextOf, so the visit id 0 and null moment do
    // no harm. With FStored empty, VisitDate is today and PlanSave gives NewVisit once a name is
    // typed.
    FNextOf = TStoredVisitRef{patient.Id, 0, {}, patient.Name, {}};
}

std::optional<TPatient> TAssessmentSession::NextVisitPatient() const
{
    if (!FNextOf || StoredVisit() || !SameName(FNextOf->PatientName, FEntry.Patient.Name))
        return std::nullopt;
    TPatient patient;
    patient.Id = FNextOf->PatientId;
    patient.Name = FNextOf->PatientName;
    return patient;
}

TAssessmentEntry NextVisitEntry(const TPatient& patient, const std::optional<TVisit>& last,
                                const TAssessmentEntry& blank, const QDate& today)
{
    TAssessmentEntry entry = blank;
    entry.Patient.Name = patient.Name;
    entry.Patient.BirthDate = patient.BirthDate.isValid() ? BirthDateText(patient.BirthDate) : QString();
    entry.Patient.RecordNumber = patient.RecordNumber;
    entry.Input.Female = patient.Female;
    const std::optional<QDate> birth = UsableBirthDate(entry.Patient.BirthDate, today);
    if (birth)
        entry.Input.Age = AgeInYears(*birth, today);
    if (!last)
        return entry;
    if (last->Build >= bdDelgada && last->Build <= bdRobusta)
        entry.Input.Build = static_cast<TBuild>(last->Build);
    if (last->Activity >= alLigera && last->Activity <= alMuyActiva)
        entry.Input.Activity = static_cast<TActivityLevel>(last->Activity);
    entry.Split = {last->CarbPercent, last->ProteinPercent, last->FatPercent};
    const TMethodChoice before = VisitMethodChoice(*last);
    // Copied field by field, because assigning the whole choice would also bring over the old
    // waist, hip and body fat.
    entry.Choice.Method = before.Method;
    entry.Choice.Goal = before.Goal;
    entry.Choice.Adjustment = before.Adjustment;
    entry.Choice.Pal = before.Pal;
    // A child grows between visits: the length is measured anew, and so is the position.
    const bool child = birth && AgeDaysOn(*birth, today) <= LastReferenceDay;
    // Without a usable birth date the patient counts as an adult here, and the old height is
    // copied.
    if (!child)
        entry.Input.Height = last->Height;
    return entry;
}
