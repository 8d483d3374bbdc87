#include "assessment.h"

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

const TFieldRule* RuleOf(TInvalidField field)
{
    for (const TFieldRule& rule : kFieldRules) {
        if (rule.Field == field)
            return &rule;
    }
    return nullptr;
}

std::string WholeNumber(double value)
{
    return std::to_string(static_cast<long long>(value));
}

}  // namespace

TInputRange InputRange(TInvalidField field)
{
    const TFieldRule* rule = RuleOf(field);
    return rule ? rule->Range : TInputRange{0, 0};
}

TInvalidField CheckInputs(const TAssessmentInput& input)
{
    const std::pair<TInvalidField, double> values[] = {
        {ifHeight, input.Height}, {ifAge, input.Age}, {ifSleep, input.SleepHours}, {ifWeight, input.Weight}};
    for (const auto& [field, value] : values) {
        // Contains() is false for a NaN weight too.
        if (!InputRange(field).Contains(value))
            return field;
    }
    return ifNone;
}

TInvalidField CheckMacroSplit(const TMacroSplit& split)
{
    const std::pair<TInvalidField, double> values[] = {
        {ifCarbohydrate, split.Carbohydrate}, {ifProtein, split.Protein}, {ifFat, split.Fat}};
    for (const auto& [field, value] : values) {
        if (!InputRange(field).Contains(value))
            return field;
    }
    return ifNone;
}

std::string InvalidFieldMessage(TInvalidField field, std::string_view decimalSeparator)
{
    const TFieldRule* rule = RuleOf(field);
    if (!rule)
        return {};
    std::string text = std::string(rule->Caption) + ": escriba " + rule->Kind + " de " + WholeNumber(rule->Range.Min) +
                       " a " + WholeNumber(rule->Range.Max) + " " + rule->Unit;
    if (field == ifWeight)
        text += ", por ejemplo 62" + std::string(decimalSeparator) + "5";
    return text + ".";
}

TAssessmentResult CalculateEnergy(const TAssessmentInput& input)
{
    TAssessmentResult result;
    const double k = input.Female ? 2.3 : 2.6;
    const double b = input.Female ? 45 : 48;
    // 2.54 cm to the inch.
    result.IdealWeight = (static_cast<double>(input.Height) - 152) / 2.54 * k + b;

    if (input.Build == bdRobusta)
        result.IdealWeight += 5;

    if (input.Age >= 50)
        result.IdealWeight += 9;
    else if (input.Age >= 40)
        result.IdealWeight += 6;
    else if (input.Age >= 31)
        result.IdealWeight += 3;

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
    return 15;
}

double CalculateMacroGrams(double thermogenesis, int percent, bool fat)
{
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
    if (assessment.EnergyApplies)
        assessment.Grams = CalculateMacroSplit(assessment.Energy.Thermogenesis, split);
    assessment.Bmi = CalculateBmi(input.Weight, input.Height);
    assessment.BmiClass = BmiClassText(assessment.Bmi, input.Age);
    return assessment;
}

double CalculateBmi(double weight, int height)
{
    const double h = height;
    return weight / (h * h) * 10000;
}

std::string BmiClassText(double bmi, int age)
{
    if (age <= 20)
        return "ver tablas OMS";
    if (bmi < 18.5)
        return "Bajo peso";
    if (bmi < 25)
        return "Peso normal";
    if (bmi < 30)
        return "Sobrepeso";
    return "Obesidad";
}
