// The assessment window and a visit of the register: a stored visit back on screen, and the
// screen as a new visit.
#include "assessment_calculation.h"
#include "assessment_window.h"
#include "method_panel.h"
#include "dialogs.h"
#include "patient_panel.h"
#include "current_report_settings.h"
#include "report_texts.h"
#include "ui_assessment_window.h"

#include "PRDates.h"

#include <QSignalBlocker>

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An enumeration stored as a number, or `fallback` for a number no version of the window wrote.
template <class T>
T Choice(int value, T last, T fallback)
{
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<T>(value) : fallback;
}

} // namespace

TVisit VisitFromWindow(const TForm1& form, const QDateTime& moment)
{
    return form.Session().NewVisit(moment, CaloriesSuffix(CorrectedTexts()));
}

void TForm1::ShowVisitFields(const TPatient& patient, const TVisit& visit)
{
    TForm1& form = *this;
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
    c.InternalNotesMemo->setPlainText(visit.InternalNotes);
    const TMethodChoice choice = VisitMethodChoice(visit);
    form.MethodPanel().WriteChoice(choice);
    form.MethodPanel().SetMeasuredPosition(
        Choice(visit.MeasuredPosition, TMeasuredPosition::Standing, TMeasuredPosition::Unknown));
    form.ChildAgeChanged();
    const TMacroSplit split{visit.CarbPercent, visit.ProteinPercent, visit.FatPercent};
    if (const std::optional<TChildMeasure> child = form.ChildOnScreen()) {
        // A child's figures all follow from the stored inputs and the birth date.
        form.ShowMethodAssessment(AssessWithMethod(input, split, choice, child));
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
        TMethodAssessment method = AssessWithMethod(input, split, choice);
        form.ShowAssessment(assessment);
        form.MethodPanel().ShowResults(method);
        // The session holds what the screen shows: the visit's figures as stored, its measures
        // read anew.
        method.Design = assessment;
        method.Grams = assessment.Grams;
        method.EnergyApplies = assessment.EnergyApplies;
        form.Session().SetResults(method);
        form.PlanFollowsResults();
    } else {
        // The method's figures follow from the stored inputs; the program's own are as stored.
        TMethodAssessment method = AssessWithMethod(input, split, choice);
        method.Design = assessment;
        method.Design.Grams = method.Grams;
        form.ShowMethodAssessment(method);
    }
    form.AgeFromBirthDate(false);
}

