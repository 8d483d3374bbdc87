#include "assessment_visit.h"

#include "assessment_calculation.h"
#include "assessment_method.h"
#include "assessment_window.h"
#include "method_panel.h"
#include "dialogs.h"
#include "patient_panel.h"
#include "ui_assessment_window.h"

#include "PRDates.h"

#include <QSignalBlocker>

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;

// An enumeration stored as a number, or `fallback` for a number no version of the window wrote.
template <class T>
T Choice(int value, T last, T fallback)
{
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<T>(value) : fallback;
}

// How the user tells apart patients of the same name: record number, birth date, visits.
QString Described(const TPatient& patient, const QList<TVisitSummary>& visits, int position)
{
    QString text = u"%1. %2"_s.arg(position).arg(patient.Name);
    if (!patient.RecordNumber.isEmpty())
        text += u", expediente %1"_s.arg(patient.RecordNumber);
    if (patient.BirthDate.isValid())
        text += u", nacimiento %1"_s.arg(BirthDateText(patient.BirthDate));
    if (visits.isEmpty())
        text += u", sin visitas"_s;
    else
        text += (visits.size() == 1 ? u", una visita, el %2"_s : u", %1 visitas, la última el %2"_s)
                    .arg(visits.size())
                    .arg(SpanishDate(visits.constLast().Moment.date()));
    return text;
}

// A patient whose name matches the typed one only once accents and letters such as ñ/n are
// folded: that patient, a new one with the typed name, or nothing (the default).
std::optional<TPatient> AlikePatientOrNew(QWidget* parent, const TPatientRegister& reg, const TPatient& typed,
                                          const QList<TPatient>& alike)
{
    if (alike.size() == 1) {
        const TPatient& patient = alike.constFirst();
        QString question = u"¿Es «%1»"_s.arg(patient.Name);
        if (!patient.RecordNumber.isEmpty())
            question += u", expediente %1"_s.arg(patient.RecordNumber);
        const qsizetype visits = reg.Visits(patient.Id).size();
        question += visits == 0 ? u", sin visitas?"_s : visits == 1 ? u", 1 visita?"_s : u", %1 visitas?"_s.arg(visits);
        const int answer = Dialogs().AskChoice(
            parent, question,
            {u"Ese &paciente"_s, u"Paciente &nuevo «%1»"_s.arg(typed.Name), u"Cancelar"_s}, 2);
        if (answer == 0)
            return patient;
        if (answer == 1)
            return typed;
        return std::nullopt;
    }
    QStringList choices;
    for (const TPatient& patient : alike)
        choices << Described(patient, reg.Visits(patient.Id), static_cast<int>(choices.size()) + 1);
    choices << u"Ninguno: paciente nuevo «%1»"_s.arg(typed.Name);
    const std::optional<int> chosen = Dialogs().ChooseItem(
        parent, u"«%1» no está en el registro escrito así, pero hay nombres parecidos. ¿Es alguno de ellos?"_s.arg(
                    typed.Name),
        choices);
    if (!chosen || *chosen < 0 || *chosen > alike.size())
        return std::nullopt;
    return *chosen == alike.size() ? typed : alike.at(*chosen);
}

} // namespace

TDateTime DateTimeValue(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                          time.msec());
}

QDateTime MomentOf(TDateTime value)
{
    const qint64 total = std::llround(value * kMsPerDay);
    const qint64 days = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
    const int msOfDay = static_cast<int>(total - days * kMsPerDay);
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime::fromMSecsSinceStartOfDay(msOfDay));
}

TVisit VisitFromWindow(const TForm1& form, const QDateTime& moment)
{
    const Ui::TForm1& c = form.Controls();
    const TAssessmentInput input = form.ReadAssessmentInput();
    const TMacroSplit split = form.ReadMacroSplit();
    const std::optional<TChildMeasure> child = form.ChildOnScreen();
    const TMethodChoice choice = form.MethodPanel().ReadChoice();
    const TMethodAssessment method = AssessWithMethod(input, split, choice, child);
    // The program's own figures; a child's visit keeps no adult figure: no ideal weight or chain,
    // the BMI of the corrected length and its class by age.
    TAssessment assessment = method.Design;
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
    visit.CarbPercent = split.Carbohydrate;
    visit.ProteinPercent = split.Protein;
    visit.FatPercent = split.Fat;
    visit.Notes = c.Memo1->toPlainText();

    visit.IdealWeight = assessment.Energy.IdealWeight;
    visit.CaloricRequirement = assessment.Energy.CaloricRequirement;
    visit.BasalValue = assessment.Energy.BasalValue;
    visit.ActivityValue = assessment.Energy.ActivityValue;
    visit.Thermogenesis = assessment.Energy.Thermogenesis;
    visit.CarbGrams = assessment.Grams.Carbohydrate;
    visit.ProteinGrams = assessment.Grams.Protein;
    visit.FatGrams = assessment.Grams.Fat;
    visit.Bmi = assessment.Bmi;

    visit.IdealWeightText = c.Label13->text();
    visit.CaloricRequirementText = c.Label14->text();
    visit.BasalValueText = c.Label15->text();
    visit.ActivityValueText = c.Label16->text();
    visit.ThermogenesisText = c.Label17->text();
    visit.CarbGramsText = c.Label24->text();
    visit.ProteinGramsText = c.Label25->text();
    visit.FatGramsText = c.Label26->text();
    visit.BmiText = QString::fromStdString(FormatResult(assessment.Bmi));
    visit.BmiClassText = QString::fromStdString(assessment.BmiClass);
    visit.MeasuredPosition = child ? static_cast<int>(child->Position) : 0;
    StoreMethodInVisit(choice, method, visit);
    return visit;
}

void ShowVisitInWindow(TForm1& form, const TPatient& patient, const TVisit& visit)
{
    Ui::TForm1& c = form.Controls();
    c.Shape1->hide();
    c.Edit1->setText(patient.Name);
    {
        // The visit's own age is shown below; the birth date must not replace it before.
        const QSignalBlocker quiet(&form.PatientPanel());
        form.PatientPanel().ShowPatient(patient);
    }

    TAssessmentInput input;
    input.Height = visit.Height;
    input.Age = visit.Age;
    input.SleepHours = visit.SleepHours;
    input.Weight = visit.Weight;
    input.Female = visit.Female;
    input.Build = Choice(visit.Build, bdRobusta, bdDelgada);
    input.Activity = Choice(visit.Activity, alMuyActiva, alLigera);
    form.WriteAssessmentInput(input, {visit.CarbPercent, visit.ProteinPercent, visit.FatPercent});
    // The weight as stored, to the last digit typed, not rounded to hundredths as results are, so
    // a new calculation gives the visit's own figures.
    QString weight = QString::number(visit.Weight, 'f', QLocale::FloatingPointShortest);
    c.Edit8->setText(weight.replace(u'.', QLocale::system().decimalPoint()));
    c.Memo1->setPlainText(visit.Notes);
    const TMethodChoice choice = VisitMethodChoice(visit);
    form.MethodPanel().WriteChoice(choice);
    form.MethodPanel().SetMeasuredPosition(
        Choice(visit.MeasuredPosition, TMeasuredPosition::Standing, TMeasuredPosition::Unknown));
    form.ChildAgeChanged();
    const TMacroSplit split{visit.CarbPercent, visit.ProteinPercent, visit.FatPercent};
    if (const std::optional<TChildMeasure> child = form.ChildOnScreen()) {
        // A child's figures all follow from the stored inputs and the birth date.
        ShowMethodAssessment(form, form.MethodPanel(), AssessWithMethod(input, split, choice, child));
        form.AgeFromBirthDate(false);
        return;
    }

    // The results as the visit computed them, not computed again.
    TAssessment assessment;
    assessment.Energy = {visit.IdealWeight, visit.CaloricRequirement, visit.BasalValue, visit.ActivityValue,
                         visit.Thermogenesis};
    assessment.Grams = {visit.CarbGrams, visit.ProteinGrams, visit.FatGrams};
    assessment.Bmi = visit.Bmi;
    assessment.BmiClass = visit.BmiClassText.toStdString();
    assessment.EnergyApplies = visit.IdealWeight > 0;
    if (choice.Method == emDesign && choice.Goal == goMantener) {
        form.ShowAssessment(assessment);
        form.MethodPanel().ShowResults(AssessWithMethod(input, {visit.CarbPercent, visit.ProteinPercent,
                                                               visit.FatPercent}, choice));
    } else {
        // The method's figures follow from the stored inputs; the program's own are as stored.
        TMethodAssessment method = AssessWithMethod(input, {visit.CarbPercent, visit.ProteinPercent, visit.FatPercent},
                                                    choice);
        method.Design = assessment;
        method.Design.Grams = method.Grams;
        ShowMethodAssessment(form, form.MethodPanel(), method);
    }
    form.AgeFromBirthDate(false);
}

bool SameName(const QString& a, const QString& b)
{
    const auto letters = [](const QString& name) {
        return name.normalized(QString::NormalizationForm_C).simplified().toCaseFolded();
    };
    return letters(a) == letters(b);
}

TPatient TypedPatient(const TForm1& form, bool female)
{
    TPatient patient;
    patient.Name = form.Controls().Edit1->text().simplified();
    patient.Female = female;
    patient.BirthDate = form.BirthDate().value_or(QDate());
    patient.RecordNumber = form.PatientPanel().RecordNumber();
    return patient;
}

bool UpdatePatientRecord(TPatientRegister& reg, TPatient& patient, TForm1& form)
{
    const TPatient typed = TypedPatient(form, patient.Female);
    TPatient updated = patient;
    if (!updated.BirthDate.isValid())
        updated.BirthDate = typed.BirthDate;
    if (updated.RecordNumber.isEmpty())
        updated.RecordNumber = typed.RecordNumber;
    if (updated.BirthDate == patient.BirthDate && updated.RecordNumber == patient.RecordNumber)
        return true;
    for (;;) {
        try {
            reg.UpdatePatient(updated);
            patient = updated;
            return true;
        } catch (const EPatientChanged& changed) {
            const TPatient& theirs = changed.Current;
            QStringList lines;
            const auto date = [](const QDate& d) { return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : u"—"_s; };
            const auto text = [](const QString& t) { return t.isEmpty() ? u"—"_s : t; };
            if (updated.Name != theirs.Name)
                lines << u"Nombre: %1 / %2"_s.arg(updated.Name, theirs.Name);
            if (updated.BirthDate != theirs.BirthDate)
                lines << u"Fecha de nacimiento: %1 / %2"_s.arg(date(updated.BirthDate), date(theirs.BirthDate));
            if (updated.RecordNumber != theirs.RecordNumber)
                lines << u"Nº de historia: %1 / %2"_s.arg(text(updated.RecordNumber), text(theirs.RecordNumber));
            const int answer = Dialogs().AskChoice(
                &form,
                u"%1\nLo suyo / lo del otro puesto:\n%2\n¿Qué datos del paciente conserva?"_s.arg(
                    QString::fromUtf8(changed.what()), lines.join(u'\n')),
                {u"Conservar los &míos"_s, u"Conservar los del &otro puesto"_s, u"Cancelar"_s}, 0);
            if (answer == 1) {
                patient = theirs;
                return true;
            }
            if (answer != 0)
                return false;
            updated.Saved = theirs.Saved;
        }
    }
}

std::optional<TPatient> PatientForVisit(QWidget* parent, const TPatientRegister& reg, const TPatient& typed)
{
    const QString& name = typed.Name;
    QList<TPatient> named = reg.PatientsNamed(name);
    // A known birth date or record number that differs from the typed one is another person's.
    named.removeIf([&typed](const TPatient& p) {
        return (p.BirthDate.isValid() && typed.BirthDate.isValid() && p.BirthDate != typed.BirthDate) ||
               (!p.RecordNumber.isEmpty() && !typed.RecordNumber.isEmpty() &&
                p.RecordNumber.compare(typed.RecordNumber, Qt::CaseInsensitive) != 0);
    });
    // Only a name written the same, apart from case and blanks, is that patient without a word:
    // "Ana Pena" is not "Ana Peña", however alike they look to a search.
    QList<TPatient> alike;
    for (const TPatient& patient : std::as_const(named)) {
        if (!SameName(patient.Name, name))
            alike << patient;
    }
    named.removeIf([&name](const TPatient& p) { return !SameName(p.Name, name); });
    if (named.size() == 1)
        return named.constFirst();
    if (named.isEmpty() && !alike.isEmpty())
        return AlikePatientOrNew(parent, reg, typed, alike);
    if (named.isEmpty()) {
        if (!Dialogs().Ask(parent, u"«%1» no está en el registro de pacientes.\n¿Crear el paciente y guardar "
                                   u"en él esta visita?"_s.arg(name)))
            return std::nullopt;
        return typed;
    }
    QStringList choices;
    for (const TPatient& patient : named)
        choices << Described(patient, reg.Visits(patient.Id), static_cast<int>(choices.size()) + 1);
    const std::optional<int> chosen = Dialogs().ChooseItem(
        parent, u"Hay %1 pacientes llamados «%2». ¿A cuál pertenece esta visita?"_s.arg(named.size()).arg(name),
        choices);
    if (!chosen || *chosen < 0 || *chosen >= named.size())
        return std::nullopt;
    return named.at(*chosen);
}
