// The nutritional assessment: ideal weight, the chain of daily caloric values, macronutrient grams
// and the body-mass index. Plain functions on plain values; the window binds them to its controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum TBuild { bdDelgada, bdMedia, bdRobusta };

enum TActivityLevel { alLigera, alModerada, alActiva, alMuyActiva };

// The first input that fails CheckInputs or CheckMacroSplit, in the order the window frames them.
enum TInvalidField { ifNone, ifHeight, ifAge, ifSleep, ifWeight, ifCarbohydrate, ifProtein, ifFat };

// The plausible values of an input, both ends included.
struct TInputRange {
    double Min;
    double Max;

    bool Contains(double value) const { return value >= Min && value <= Max; }
};

// Where the formulas give sensible figures for a person: outside these the window refuses the field.
// A child assessed by BMI-for-age (a birth date, under 229 months) has ranges of its own: from
// age 0, a length from 38 cm and a weight from 0.5 kg, up to the reference's plausible measures.
TInputRange InputRange(TInvalidField field, bool child = false);

struct TAssessmentInput {
    std::int32_t Height = 0;      // cm
    std::int32_t Age = 0;         // years
    std::int32_t SleepHours = 0;  // hours per day
    double Weight = 0;            // kg
    bool Female = true;
    TBuild Build = bdDelgada;
    TActivityLevel Activity = alLigera;
};

// The caloric chain; every value follows from the one before it.
struct TAssessmentResult {
    double IdealWeight = 0;         // kg
    double CaloricRequirement = 0;  // kcal per day
    double BasalValue = 0;          // requirement corrected for sleep
    double ActivityValue = 0;       // basal value with physical activity
    double Thermogenesis = 0;       // final daily caloric value
};

// The split of the daily calories, in percent of each macronutrient.
struct TMacroSplit {
    std::int32_t Carbohydrate = 55;
    std::int32_t Protein = 15;
    std::int32_t Fat = 20;

    std::int64_t Total() const { return std::int64_t{Carbohydrate} + Protein + Fat; }
};

struct TMacroGrams {
    double Carbohydrate = 0;
    double Protein = 0;
    double Fat = 0;
};

// Everything one calculation shows: the caloric chain, the grams of the split and the BMI.
struct TAssessment {
    TAssessmentResult Energy;
    TMacroGrams Grams;
    double Bmi = 0;
    std::string BmiClass;
    // False when the ideal-weight formula gives no positive weight for this height (short
    // children): the caloric chain and the grams then mean nothing and are not shown as numbers.
    bool EnergyApplies = true;
};

// The first input outside its range (height, age, sleep, weight in that order), or ifNone.
TInvalidField CheckInputs(const TAssessmentInput& input, bool child = false);
// The first percentage outside 0-100 (carbohydrate, protein, fat), or ifNone.
TInvalidField CheckMacroSplit(const TMacroSplit& split);

// What the user has to type in the field, in the user's words: the field's caption and its range.
std::string InvalidFieldMessage(TInvalidField field, std::string_view decimalSeparator, bool child = false);

// Defined for inputs that pass CheckInputs.
TAssessmentResult CalculateEnergy(const TAssessmentInput& input);

// Percentage added to the basal value for the activity level.
int ActivityFactor(TActivityLevel level);

// Grams of a macronutrient that `percent` of the daily calories give: 4 kcal per gram for
// carbohydrate and protein, 9 for fat.
double CalculateMacroGrams(double thermogenesis, int percent, bool fat);

TMacroGrams CalculateMacroSplit(double thermogenesis, const TMacroSplit& split);

// The whole assessment of inputs that pass CheckInputs and CheckMacroSplit.
TAssessment Assess(const TAssessmentInput& input, const TMacroSplit& split);

// kg per square metre with the height in cm. The square is taken in double, so no height overflows.
double CalculateBmi(double weight, int height);

// The adult WHO class of the BMI from 19 years, where WHO's reference for children ends (its +1 SD
// meets BMI 25 there); under 19 the user is sent to the WHO tables (bmi_for_age.h computes them).
std::string BmiClassText(double bmi, int age);

// From this age in completed years the adult classes apply; under it BMI-for-age does.
inline constexpr int AdultBmiAge = 19;
