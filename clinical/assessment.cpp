/*
 * Checks the values typed for an assessment and turns them into an ideal weight, a chain of daily
 * calories, grams of each macronutrient and a BMI with its class. One set of rule tables feeds
 * both the range checks and the messages, so a limit and the text quoting it stay in step. Assess
 * runs the calculation: energy first, then grams from the last energy figure, then the BMI, which
 * depends on neither. No state is kept between calls, and the calculations do not check their
 * inputs, so CheckInputs and CheckMacroSplit have to come first.
 */
#include "assessment.h"

#include "bmi_for_age.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

struct TFieldRule {
    TInvalidField Field;
    const char* Caption;  // as the window labels the field
    TInputRange Range;
    const char* Kind;
    const char* Unit;
};

constexpr TFieldRule kFieldRules[] = {
    {ifHeight, "Estatura", {50, 250}, "un número entero", "cm"},
    {ifAge, "Edad", {1, 120}, "un número entero", "años"},
    {ifSleep, "Sueño", {0, 24}, "un número entero", "horas"},
    {ifWeight, "Peso actual", {2, 400}, "un número", "kg"},
    {ifCarbohydrate, "Hidratos de Carbono", {0, 100}, "un número entero", "%"},
    {ifProtein, "Proteinas", {0, 100}, "un número entero", "%"},
    {ifFat, "Grasas", {0, 100}, "un número entero", "%"},
};

// A child's body fields, as the BMI-for-age reference takes them: age 0 (an infant) to 19 years,
// its length or height and its weight within the reference's plausible measures.
constexpr TFieldRule kChildFieldRules[] = {
    {ifHeight, "Estatura", {ChildMinHeightCm, ChildMaxHeightCm}, "un número entero", "cm"},
    {ifAge, "Edad", {0, AdultBmiAge}, "un número entero", "años"},
    {ifWeight, "Peso actual", {ChildMinWeightKg, ChildMaxWeightKg}, "un número", "kg"},
};

// For a child the child table is searched first and the general one after it, so a field without a
// child rule, such as sleep, keeps its 0 to 24. Returns null for ifNone, which has no row.
const TFieldRule* RuleOf(TInvalidField field, bool child = false)
{
    if (child) {
        for (const TFieldRule& rule : kChildFieldRules) {
            if (rule.Field == field)
                return &rule;
        }
    }
    for (const TFieldRule& rule : kFieldRules) {
        if (rule.Field == field)
            return &rule;
    }
    return nullptr;
}

// A range's end as the message writes it: whole numbers plain, 0.5 as "0,5".
std::string EndNumber(double value, std::string_view decimalSeparator)
{
    // Working in tenths avoids the trailing zeros of std::to_string on a double: 0.5 becomes 5 and
    // prints "0,5", 250 becomes 2500 and prints "250". Limits must not be negative, and further
    // decimals would be rounded away.
    const long long tenths = std::llround(value * 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += std::string(decimalSeparator) + std::to_string(tenths % 10);
    return text;
}

}  // namespace

TInputRange InputRange(TInvalidField field, bool child)
{
    const TFieldRule* rule = RuleOf(field, child);
    // A field without a rule gets a range that contains only zero.
    return rule ? rule->Range : TInputRange{0, 0};
}

TInvalidField CheckInputs(const TAssessmentInput& input, bool child)
{
    // The order of this array decides which field is reported when several are wrong.
    const std::pair<TInvalidField, double> values[] = {
        {ifHeight, input.Height}, {ifAge, input.Age}, {ifSleep, input.SleepHours}, {ifWeight, input.Weight}};
    for (const auto& [field, value] : values) {
        // Contains() is false for a NaN weight too.
        if (!InputRange(field, child).Contains(value))
            return field;
    }
    return ifNone;
}

TInvalidField CheckMacroSplit(const TMacroSplit& split)
{
    const std::pair<TInvalidField, double> values[] = {
        {ifCarbohydrate, split.Carbohydrate}, {ifProtein, split.Protein}, {ifFat, split.Fat}};
    // Each percentage is checked alone and the total is not looked at: 55/15/20, which adds up to
    // 90, passes.
    for (const auto& [field, value] : values) {
        if (!InputRange(field).Contains(value))
            return field;
    }
    return ifNone;
}

std::string InvalidFieldMessage(TInvalidField field, std::string_view decimalSeparator, bool child)
{
    const TFieldRule* rule = RuleOf(field, child);
    if (!rule)
        return {};
    // With a comma as separator, the adult weight gives "Peso actual: escriba un número de 2 a 400
    // kg, por ejemplo 62,5."
    std::string text = std::string(rule->Caption) + ": escriba " + rule->Kind + " de " +
                       EndNumber(rule->Range.Min, decimalSeparator) + " a " +
                       EndNumber(rule->Range.Max, decimalSeparator) + " " + rule->Unit;
    if (field == ifWeight)
        text += ", por ejemplo 62" + std::string(decimalSeparator) + "5";
    return text + ".";
}

TAssessmentResult CalculateEnergy(const TAssessmentInput& input)
{
    TAssessmentResult result;
    // k is the kilograms added per inch above 152 cm and b the weight at 152 cm. A woman of 160 cm
    // gets 8 / 2.54 * 2.3 + 45 = 52.24 kg; below 152 cm the first term is subtracted.
    const double k = input.Female ? 2.3 : 2.6;
    const double b = input.Female ? 45 : 48;
    // 2.54 cm to the inch.
    result.IdealWeight = (static_cast<double>(input.Height) - 152) / 2.54 * k + b;

    if (input.Build == bdRobusta)
        result.IdealWeight += 5;

    // The oldest band is tested first because the additions do not accumulate: at 45 only 6 kg are
    // added, and up to 30 nothing.
    if (input.Age >= 50)
        result.IdealWeight += 9;
    else if (input.Age >= 40)
        result.IdealWeight += 6;
    else if (input.Age >= 31)
        result.IdealWeight += 3;

    // For that woman at 30, with 8 hours of sleep and light activity, the chain runs 1191.2,
    // 1149.4, 1321.8 and 1454.0 kcal.
    result.CaloricRequirement = input.Female ? result.IdealWeight * 24 * 0.95 : result.IdealWeight * 24;
    result.BasalValue = result.CaloricRequirement - input.SleepHours * result.IdealWeight * 0.1;
    result.ActivityValue = result.BasalValue * (1 + ActivityFactor(input.Activity) / 100.0);
    result.Thermogenesis = result.ActivityValue * 1.1;
    return result;
}

int ActivityFactor(TActivityLevel level)
{
    switch (level) {
    case alLigera:
        return 15;
    case alModerada:
        return 25;
    case alActiva:
        return 40;
    case alMuyActiva:
        return 50;
    }
    // Reached only by a value outside the enum, which counts as light activity.
    return 15;
}

double CalculateMacroGrams(double thermogenesis, int percent, bool fat)
{
    // Of 1454 kcal, 20% as fat gives 32.3 g, and 55% as carbohydrate gives 199.9 g.
    if (fat)
        return percent / 100.0 * thermogenesis / 9;
    return percent / 100.0 * thermogenesis * 0.25;
}

TMacroGrams CalculateMacroSplit(double thermogenesis, const TMacroSplit& split)
{
    return {CalculateMacroGrams(thermogenesis, split.Carbohydrate, false),
            CalculateMacroGrams(thermogenesis, split.Protein, false), CalculateMacroGrams(thermogenesis, split.Fat, true)};
}

TAssessment Assess(const TAssessmentInput& input, const TMacroSplit& split)
{
    TAssessment assessment;
    assessment.Energy = CalculateEnergy(input);
    // Below about 103 cm the ideal-weight formula goes negative, and every figure after it with it.
    assessment.EnergyApplies = assessment.Energy.IdealWeight > 0;
    // When the formula does not apply the grams stay at zero, but the BMI below is still
    // calculated.
    if (assessment.EnergyApplies)
        assessment.Grams = CalculateMacroSplit(assessment.Energy.Thermogenesis, split);
    assessment.Bmi = CalculateBmi(input.Weight, input.Height);
    assessment.BmiClass = BmiClassText(assessment.Bmi, input.Age);
    return assessment;
}

double CalculateBmi(double weight, int height)
{
    const double h = height;
    // The factor 10000 turns square centimetres into square metres: 60 kg at 160 cm gives 23.4.
    // The height must not be zero.
    return weight / (h * h) * 10000;
}

std::string BmiClassText(double bmi, int age)
{
    if (age < AdultBmiAge)
        return "ver tablas OMS";
    // Each limit belongs to the class above it, so exactly 25 is already "Sobrepeso".
    if (bmi < 18.5)
        return "Bajo peso";
    if (bmi < 25)
        return "Peso normal";
    if (bmi < 30)
        return "Sobrepeso";
    return "Obesidad";
}
