/*
 * Formats the figures of a method assessment as Spanish text. The small functions each make one
 * phrase, with numbers in the system's regional format, and MethodReportLines joins them into the
 * report's section. It reads the computed results from the assessment and what the user entered
 * from the choice, and leaves out the lines whose values are absent.
 */
#include "method_texts.h"

#include "assessment_texts.h"

#include "number_text.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

QString KcalText(double value)
{
    // Without this option a thousands separator could appear, as in "1.995", which reads like a
    // decimal to some.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(RoundedForDisplay(value, 0), 'f', 0) + u" kcal/día"_s;
}

QString DecimalText(double value, int decimals)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(RoundedForDisplay(value, decimals), 'f', decimals);
}

QString ClassifiedText(const TClassified& value, int decimals, const QString& unit)
{
    return DecimalText(value.Value, decimals) + unit + u" ("_s + QString::fromStdString(value.Class) + u")"_s;
}

QString GoalText(TGoal goal)
{
    switch (goal) {
    case goMantener:
        return u"mantener el peso"_s;
    case goPerder:
        return u"perder peso"_s;
    case goGanar:
        return u"ganar peso"_s;
    }
    // Reached only by a value outside the three goals; the switch has no default.
    return {};
}

QString GoalFloorText(const TMethodAssessment& a)
{
    // The order matters: resting energy wins when the method has it, then the activity
    // coefficient, and the basal value is left for methods with neither. MethodReportLines tests
    // the same two in the same order for its energy line.
    return a.HasRestingEnergy   ? u"la energía en reposo"_s
           : a.PhysicalActivity ? u"la energía con actividad sedentaria"_s
                                : u"el valor calórico basal"_s;
}

QString AdultHealthyRangeText(const TMethodAssessment& a)
{
    const QString range = DecimalText(a.HealthyWeight.Low, 1) + u" a "_s + DecimalText(a.HealthyWeight.High, 1) + u" kg"_s;
    // The replacement binds to the literal alone, before the concatenation, so the weights in
    // `range` are untouched. With a point as decimal separator the literal becomes "IMC 18.5 a
    // 24.9", matching them.
    return range + u" (IMC 18,5 a 24,9)"_s.replace(u',', QLocale::system().decimalPoint());
}

QStringList MethodReportLines(const TMethodAssessment& a, const TMethodChoice& choice)
{
    // All three conditions must hold: another method, a goal of changing weight or a single
    // measure entered is enough to print the section.
    if (a.Method == emDesign && choice.Goal == goMantener && !choice.Measures.Any())
        return {};
    const TEnergyMethodInfo& info = MethodInfo(a.Method);
    QStringList report{u"Método y medidas"_s, u"Método: "_s + QString::fromUtf8(info.Name) + u" ("_s +
                                                  QString::fromUtf8(info.Reference) + u")"_s};
    if (a.EnergyApplies) {
        QString energyLine;
        if (a.HasRestingEnergy)
            energyLine = u"Energía en reposo: "_s + KcalText(a.RestingEnergy) + u"     PAL: "_s + DecimalText(a.Pal, 2) +
                         u"     "_s;
        else if (a.PhysicalActivity)
            energyLine = u"PA (IOM): "_s + DecimalText(*a.PhysicalActivity, 2) + u"     "_s;
        report << energyLine + u"Energía total: "_s + KcalText(a.TotalEnergy);

        // Where no goal applies, the choice's goal is ignored and the energy is given as that
        // needed for growth.
        if (!a.GoalApplies) {
            report << u"Energía para crecer: "_s + KcalText(a.Goal.Energy) + u", sin ajuste por objetivo de peso"_s;
        } else {
            QString goal = KcalText(a.Goal.Energy);
            // Keeping the weight has no weekly change and no adjustment to show, so its line is
            // just the goal and the energy.
            if (choice.Goal != goMantener)
                goal += u" ("_s + DecimalText(a.Goal.WeeklyChange, 2) + u" kg por semana)"_s;
            QString goalLine = u"Objetivo: "_s + GoalText(choice.Goal);
            if (choice.Goal != goMantener)
                goalLine += u", ajuste "_s + KcalText(a.Goal.Adjustment);
            goalLine += u": "_s + goal;
            // Tells the reader why the energy may not equal the total plus the adjustment: it was
            // held at a floor.
            if (a.Goal.Floored)
                goalLine += u", sin bajar de "_s + GoalFloorText(a);
            report << goalLine;
        }
    }
    if (a.Child)
        report << u"Peso saludable para la talla y la edad: "_s + ChildHealthyWeightText(*a.Child);
    else
        report << u"Peso saludable para la estatura: "_s + AdultHealthyRangeText(a);

    if (a.Measures.Waist)
        report << u"Cintura: "_s + ClassifiedText(*a.Measures.Waist, 1, u" cm"_s);
    // The hip has no class of its own; the report keeps the measure beside the waist's.
    if (choice.Measures.Hip)
        report << u"Cadera: "_s + DecimalText(*choice.Measures.Hip, 1) + u" cm"_s;
    if (a.Measures.WaistToHeight)
        report << u"Cintura/estatura: "_s + ClassifiedText(*a.Measures.WaistToHeight, 2);
    if (a.Measures.WaistToHip)
        report << u"Cintura/cadera: "_s + ClassifiedText(*a.Measures.WaistToHip, 2);
    // The two masses come from the assessment but the percentage from the choice, and each is an
    // optional dereferenced below, so all three are checked.
    if (a.Measures.FatMass && a.Measures.LeanMass && choice.Measures.BodyFat)
        report << u"Grasa corporal: "_s + DecimalText(*choice.Measures.BodyFat, 1) + u" % (masa grasa "_s +
                      DecimalText(*a.Measures.FatMass, 1) + u" kg, masa magra "_s + DecimalText(*a.Measures.LeanMass, 1) +
                      u" kg)"_s;
    // A line holding one space, not an empty one, closes the section and sets it apart from what
    // follows.
    report << u" "_s;
    return report;
}
