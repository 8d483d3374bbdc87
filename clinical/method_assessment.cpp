/*
 * Assesses a person by the chosen energy method, on top of the program's own calculation.
 * AssessWithMethod starts from Assess, replaces the adult figures when a child's measure is given,
 * takes the total energy from the design chain or an equation, then applies the goal and the
 * macronutrient split. MethodRefusal builds the equation's data with the same BodyOf, so what is
 * checked is what is calculated. AssessWithMethod calls neither MethodRefusal nor
 * CheckMethodChoice; their answers are for the caller to act on beforehand.
 */
#include "method_assessment.h"

#include "child_energy.h"

#include <cmath>
#include <string>

namespace {

// One row serves both the check and the message, so the limits the user reads are the ones
// applied.
struct TMethodFieldRule {
    TMethodField Field;
    const char* Caption;  // as the window labels the field
    TInputRange Range;
    int Decimals;         // of the range's ends as the message writes them
    const char* Unit;
    const char* Example;  // with "." for the decimal separator; empty for none
};

constexpr TMethodFieldRule kRules[] = {
    {mfPal, "PAL", {1.0, 2.5}, 2, "", "1.60"},
    {mfAdjustment, "Ajuste", {-1500, 1500}, 0, " kcal/día", "-500"},
    {mfWaist, "Cintura", {30, 250}, 0, " cm", "84.5"},
    {mfHip, "Cadera", {40, 250}, 0, " cm", "98"},
    {mfBodyFat, "Grasa corporal", {3, 70}, 0, " %", "28.5"},
};

const TMethodFieldRule* RuleOf(TMethodField field)
{
    for (const TMethodFieldRule& rule : kRules) {
        if (rule.Field == field)
            return &rule;
    }
    return nullptr;
}

// Works on a scaled whole number: 2.5 with two decimals is 250, written as 2, the separator and
// 50. Any other count of decimals gives a whole number.
std::string Number(double value, int decimals, std::string_view separator)
{
    // Only the few fixed ends and examples of the rules above are written here.
    const long long scale = decimals == 2 ? 100 : 1;
    const long long scaled = std::llround(value * scale);
    std::string text = std::to_string(scaled / scale);
    // Integer division loses the sign when the whole part is 0: -0.50 is -50 hundredths, and -50 /
    // 100 is 0.
    if (scaled < 0 && scaled / scale == 0)
        text = "-" + text;
    if (decimals == 2) {
        const long long hundredths = std::llabs(scaled % scale);
        text += std::string(separator) + static_cast<char>('0' + hundredths / 10) +
                static_cast<char>('0' + hundredths % 10);
    }
    return text;
}

bool Outside(TMethodField field, const std::optional<double>& value)
{
    // Contains() is false for NaN too.
    return value && !MethodFieldRange(field).Contains(*value);
}

}  // namespace

TInputRange MethodFieldRange(TMethodField field)
{
    const TMethodFieldRule* rule = RuleOf(field);
    return rule ? rule->Range : TInputRange{0, 0};
}

// For mfPal with a comma the text is "PAL: escriba un número de 1,00 a 2,50, por ejemplo 1,60."
std::string MethodFieldMessage(TMethodField field, std::string_view decimalSeparator)
{
    const TMethodFieldRule* rule = RuleOf(field);
    if (!rule)
        return {};
    std::string text = std::string(rule->Caption) + ": escriba un número de " +
                       Number(rule->Range.Min, rule->Decimals, decimalSeparator) + " a " +
                       Number(rule->Range.Max, rule->Decimals, decimalSeparator) + rule->Unit;
    std::string example = rule->Example;
    if (const auto point = example.find('.'); point != std::string::npos)
        example.replace(point, 1, decimalSeparator);
    return text + ", por ejemplo " + example + ".";
}

double DefaultPal(TActivityLevel level)
{
    switch (level) {
    case alLigera:
        return 1.40;
    case alModerada:
        return 1.60;
    case alActiva:
        return 1.80;
    case alMuyActiva:
        return 2.00;
    }
    // Reached by a value outside the cases above, which counts as light activity.
    return 1.40;
}

double DefaultAdjustment(TGoal goal)
{
    switch (goal) {
    case goMantener:
        return 0;
    case goPerder:
        return -500;
    case goGanar:
        return 300;
    }
    return 0;
}

std::optional<TMacroRanges> MacroRangesForAge(int age)
{
    // Institute of Medicine. Dietary Reference Intakes for Energy, Carbohydrate, Fiber, Fat, Fatty
    // Acids, Cholesterol, Protein, and Amino Acids. Washington: National Academies Press; 2005,
    // chapter 11, table 11-1 (acceptable macronutrient distribution ranges).
    if (age < SplitFromAge)
        return std::nullopt;
    if (age <= 3)
        return TMacroRanges{{45, 65}, {5, 20}, {30, 40}};
    if (age <= 18)
        return TMacroRanges{{45, 65}, {10, 30}, {25, 35}};
    // The program's own ranges, as its window has always shown them.
    return TMacroRanges{{55, 60}, {15, 20}, {20, 30}};
}

// The floor comes after the adjustment: from a total of 1800 with a floor of 1500, -500 gives
// 1300, which is raised to 1500 and marked Floored. Adjustment still holds the -500 asked for.
TGoalEnergy GoalEnergy(double total, double floor, TGoal goal, double adjustment)
{
    TGoalEnergy result;
    result.Adjustment = goal == goMantener ? 0 : adjustment;
    result.Energy = total + result.Adjustment;
    if (result.Energy < floor) {
        result.Energy = floor;
        result.Floored = true;
    }
    // Follows the energy after the floor, so in a case of 1800 held at 1500 the change comes from
    // -300 kcal a day, not from -500.
    result.WeeklyChange = (result.Energy - total) * 7 / kKcalPerKg;
    return result;
}

// Returns the first field out of range, in the order of the tests. Values the choice does not use
// are passed over, so a leftover PAL or adjustment does not block it.
TMethodField CheckMethodChoice(const TMethodChoice& choice)
{
    // The PAL multiplies resting energy only; a method that gives the total has no use for it.
    if (!MethodInfo(choice.Method).GivesTotal && Outside(mfPal, choice.Pal))
        return mfPal;
    if (choice.Goal != goMantener && Outside(mfAdjustment, choice.Adjustment))
        return mfAdjustment;
    if (Outside(mfWaist, choice.Measures.Waist))
        return mfWaist;
    if (Outside(mfHip, choice.Measures.Hip))
        return mfHip;
    if (Outside(mfBodyFat, choice.Measures.BodyFat))
        return mfBodyFat;
    return mfNone;
}

namespace {

// Without a child's measure AgeDays keeps its default. An empty PAL is replaced by the one for the
// activity level.
TBodyData BodyOf(const TAssessmentInput& input, const TMethodChoice& choice,
                 const std::optional<TChildMeasure>& child)
{
    TBodyData body;
    if (child)
        body.AgeDays = child->AgeDays;
    body.Female = input.Female;
    body.Age = input.Age;
    body.Weight = input.Weight;
    body.Height = input.Height;
    body.BodyFat = choice.Measures.BodyFat;
    body.Pal = choice.Pal.value_or(DefaultPal(input.Activity));
    body.Activity = static_cast<int>(input.Activity);
    return body;
}

// The healthy weights are those with a BMI z-score of -2, 0 and +1 at the child's age and
// corrected height. When BMI-for-age is refused they keep their defaults.
TChildFigures ChildFiguresOf(const TAssessmentInput& input, const TChildMeasure& child)
{
    TChildFigures figures;
    figures.BmiForAge = AssessBmiForAge({.Female = input.Female,
                                         .AgeDays = child.AgeDays,
                                         .WeightKg = input.Weight,
                                         .HeightCm = static_cast<double>(input.Height),
                                         .Position = child.Position,
                                         .Edema = false});
    const TBmiForAge& b = figures.BmiForAge;
    if (b.Refusal == TBmiForAgeRefusal::None) {
        figures.HealthyLow = WeightAtBmiZScore(-2, b.Age, b.HeightCm);
        figures.HealthyMedian = WeightAtBmiZScore(0, b.Age, b.HeightCm);
        figures.HealthyHigh = WeightAtBmiZScore(1, b.Age, b.HeightCm);
    }
    return figures;
}

}  // namespace

// An empty text means the method can be used. The design is ruled out for a child before
// EquationRefusal is asked, and the message names the method ChildMethodForAge finds or, without
// one, an adult equation.
std::string MethodRefusal(const TAssessmentInput& input, const TMethodChoice& choice,
                          const std::optional<TChildMeasure>& child)
{
    if (child && choice.Method == emDesign) {
        const std::optional<TEnergyMethod> fits = ChildMethodForAge(input.Age);
        return std::string(MethodInfo(emDesign).Name) +
               ": el peso ideal y la cadena calórica del programa son para adultos, desde los 19 años; para esta "
               "edad elija " +
               (fits ? std::string(MethodInfo(*fits).Name) : std::string("una ecuación de adultos")) + ".";
    }
    return EquationRefusal(choice.Method, BodyOf(input, choice, child));
}

TEnergyMethod FallbackMethod(const TAssessmentInput& input, const std::optional<TChildMeasure>& child)
{
    if (!child)
        return emDesign;
    // Holds defaults apart from the method, so the search does not depend on the PAL or body fat
    // the user typed.
    TMethodChoice choice;
    for (const TEnergyMethod method : {emIom2005Infant, emIom2005, emSchofield}) {
        choice.Method = method;
        if (MethodRefusal(input, choice, child).empty())
            return method;
    }
    // Also the answer when all three are refused, so MethodRefusal may still refuse it.
    return emSchofield;
}

TMethodAssessment AssessWithMethod(const TAssessmentInput& input, const TMacroSplit& split,
                                   const TMethodChoice& choice, const std::optional<TChildMeasure>& child)
{
    TMethodAssessment a;
    // Runs for every method, because Design also carries figures that need no energy equation,
    // such as the BMI.
    a.Design = Assess(input, split);
    a.Method = choice.Method;
    a.HealthyWeight = HealthyWeightRange(input.Height);
    a.Measures = ClassifyMeasures(choice.Measures, input.Female, input.Height, input.Weight, input.Age);
    a.GoalApplies = input.Age >= GoalFromAge;
    a.SplitApplies = input.Age >= SplitFromAge;
    if (child) {
        a.Child = ChildFiguresOf(input, *child);
        const TBmiForAge& b = a.Child->BmiForAge;
        // No adult figure for a child: the BMI of the corrected height, its class by age, and no
        // ideal weight or chain.
        a.Design.Bmi = b.Bmi;
        a.Design.BmiClass = b.Implausible ? std::string(ImplausibleBmiForAgeText)
                                          : std::string(BmiForAgeClassText(b.Class));
        // The branch for a method without a formula copies this flag, so for a child it ends at
        // the early return below.
        a.Design.EnergyApplies = false;
        a.Design.Grams = {};
        a.HealthyWeight = {a.Child->HealthyLow, a.Child->HealthyHigh};
    }

    double floor = 0;
    const TEnergyMethodInfo& info = MethodInfo(choice.Method);
    if (!info.Formula) {
        a.EnergyApplies = a.Design.EnergyApplies;
        a.TotalEnergy = a.Design.Energy.Thermogenesis;
        floor = a.Design.Energy.BasalValue;
    } else {
        const TBodyData body = BodyOf(input, choice, child);
        a.Pal = body.Pal;
        const double energy = EquationEnergy(choice.Method, body);
        if (info.GivesTotal) {
            a.TotalEnergy = energy;
            if (choice.Method == emIom2005) {
                a.PhysicalActivity = Iom2005PhysicalActivity(input.Female, body.Activity);
                // A goal goes no lower than the same child's sedentary requirement.
                TBodyData sedentary = body;
                sedentary.Activity = 0;
                floor = EquationEnergy(choice.Method, sedentary);
            } else {
                // No goal takes energy from an infant's growth.
                floor = energy;
            }
        } else {
            a.HasRestingEnergy = true;
            a.RestingEnergy = energy;
            // A resting 1400 kcal with a PAL of 1.6 gives 2240. A goal of -500 then gives 1740,
            // while -1000 would give 1240 and be raised to the resting 1400.
            a.TotalEnergy = energy * a.Pal;
            floor = a.RestingEnergy;
        }
        a.EnergyApplies = a.TotalEnergy > 0;
    }
    // Goal and Grams keep their defaults when there is no energy to plan from.
    if (!a.EnergyApplies)
        return a;
    // A child's energy is for growing: no goal takes from it or adds to it.
    const TGoal goal = a.GoalApplies ? choice.Goal : goMantener;
    // The default adjustment belongs to the goal in force, not the one chosen: where goals do not
    // apply that is goMantener, and GoalEnergy then ignores even a typed adjustment.
    a.Goal = GoalEnergy(a.TotalEnergy, floor, goal, choice.Adjustment.value_or(DefaultAdjustment(goal)));
    // Splits the energy left after the goal and its floor, not the total.
    if (a.SplitApplies)
        a.Grams = CalculateMacroSplit(a.Goal.Energy, split);
    return a;
}
