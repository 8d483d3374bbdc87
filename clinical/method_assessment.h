// The assessment with a chosen method: the energy of the method (the program's chain, or a
// published equation times the physical activity level), the energy for the patient's goal, the
// grams that follow it, the healthy weight range and the classes of the body measures.
#pragma once

#include "anthropometry.h"
#include "assessment.h"
#include "bmi_for_age.h"
#include "energy_equations.h"

#include <optional>
#include <string>
#include <string_view>

enum TGoal { goMantener, goPerder, goGanar };

// The fields beside the program's own inputs, in the order the window frames them.
enum TMethodField { mfNone, mfPal, mfAdjustment, mfWaist, mfHip, mfBodyFat };

// The accepted values of a field, both ends included.
TInputRange MethodFieldRange(TMethodField field);
// "PAL: escriba un número de 1,00 a 2,50, por ejemplo 1,60." with the given decimal separator.
std::string MethodFieldMessage(TMethodField field, std::string_view decimalSeparator);

// The physical activity level an activity choice stands for: Ligera 1.40, Moderada 1.60, Activa
// 1.80, Muy activa 2.00. These sit inside the bands of FAO/WHO/UNU, Human energy requirements
// (2004), table 5.1 (sedentary 1.40-1.69, active 1.70-1.99, vigorous 2.00-2.40) and of the IOM
// Dietary Reference Intakes for energy (2005).
double DefaultPal(TActivityLevel level);
// kcal per day added for the goal unless the user sets another: 0, −500, +300.
double DefaultAdjustment(TGoal goal);

// What the user chose beside the program's own inputs.
struct TMethodChoice {
    TEnergyMethod Method = emDesign;
    std::optional<double> Pal;          // none: DefaultPal of the activity level
    TGoal Goal = goMantener;
    std::optional<double> Adjustment;   // kcal/day; none: DefaultAdjustment of the goal
    TBodyMeasures Measures;
};

// A macronutrient's range of the daily energy, in percent, both ends included.
struct TPercentRange {
    int Low = 0;
    int High = 0;
};
struct TMacroRanges {
    TPercentRange Carbohydrate;
    TPercentRange Protein;
    TPercentRange Fat;
};
// The ranges to aim at for an age in completed years: the program's own for adults (55-60, 15-20,
// 20-30); IOM's acceptable macronutrient distribution ranges for children (1-3 years 45-65, 5-20,
// 30-40; 4-18 years 45-65, 10-30, 25-35). None under 12 months, where no split is given.
std::optional<TMacroRanges> MacroRangesForAge(int age);
// Under 12 months milk gives the energy and the nutrients: no split in grams.
inline constexpr int SplitFromAge = 1;
// Under this age the energy is for growing: no goal adjusts it.
inline constexpr int GoalFromAge = 18;

// kcal of body weight per kg, to turn a daily energy difference into a weekly change.
inline constexpr double kKcalPerKg = 7700;

struct TGoalEnergy {
    double Energy = 0;         // kcal per day for the goal
    double Adjustment = 0;     // kcal per day asked for
    bool Floored = false;      // the adjustment would have gone below the floor, which was taken
    double WeeklyChange = 0;   // kg per week that Energy − total gives
};

// total + adjustment (no adjustment to keep the weight), never below `floor`.
TGoalEnergy GoalEnergy(double total, double floor, TGoal goal, double adjustment);

// A child or adolescent, assessed by BMI-for-age: the birth date is known and the age is under
// 229 months. The design's ideal weight and caloric chain are then never given.
struct TChildMeasure {
    int AgeDays = 0;
    TMeasuredPosition Position = TMeasuredPosition::Unknown;  // how the length or height was measured
};

struct TChildFigures {
    TBmiForAge BmiForAge;
    // The weights at the child's corrected height for z = -2, 0 and +1 (kg): "Peso saludable para la
    // talla y la edad", from the lower end of normal through the median to the overweight cut-off.
    double HealthyLow = 0;
    double HealthyMedian = 0;
    double HealthyHigh = 0;
};

struct TMethodAssessment {
    TAssessment Design;          // the program's own figures: ideal weight, chain, BMI
    TEnergyMethod Method = emDesign;
    bool HasRestingEnergy = false;   // false for the program's method, which shows its chain instead
    double RestingEnergy = 0;    // kcal/day
    double Pal = 0;
    double TotalEnergy = 0;      // kcal/day: resting × PAL, or the program's final value
    TGoalEnergy Goal;
    TMacroGrams Grams;           // of the goal's energy
    TWeightRange HealthyWeight;  // kg, BMI 18.5 to 24.9; for a child the weights at z -2 and +1
    TMeasureClasses Measures;
    // For a child: BMI-for-age and the healthy weights; Design then holds the corrected BMI and its
    // class, and no ideal weight or caloric chain (its EnergyApplies is false).
    std::optional<TChildFigures> Child;
    // IOM 2005's PA coefficient that the activity choice selected; none for other methods.
    std::optional<double> PhysicalActivity;
    // False where the program's ideal weight is not positive (short children) and no equation
    // gives the energy: no calories, no grams.
    bool EnergyApplies = true;
    // False under 18: the energy is for growing, and the goal is taken as keeping the weight
    // whatever the choice holds.
    bool GoalApplies = true;
    // False under 12 months: no grams of a split (Grams stays zero).
    bool SplitApplies = true;
};

// The first field of the choice out of its range, or mfNone. The PAL and the adjustment are only
// checked where they are used (an equation's PAL, a goal other than keeping the weight).
TMethodField CheckMethodChoice(const TMethodChoice& choice);

// Why the chosen method cannot assess these inputs, in the user's words; empty when it can. The
// program's own method is for adults: it refuses a child.
std::string MethodRefusal(const TAssessmentInput& input, const TMethodChoice& choice,
                          const std::optional<TChildMeasure>& child = std::nullopt);

// The method taken when the one on screen was not chosen for this patient and refuses them: for a
// child IOM 2005's EER for 0 to 35 months under 3 years, its EER for 3 to 18 from 3, an adult
// equation at 19 (the last month of BMI-for-age); for an adult the program's own.
TEnergyMethod FallbackMethod(const TAssessmentInput& input, const std::optional<TChildMeasure>& child);

// The whole assessment of inputs that pass CheckInputs, CheckMacroSplit and CheckMethodChoice and
// that the method accepts (MethodRefusal empty).
TMethodAssessment AssessWithMethod(const TAssessmentInput& input, const TMacroSplit& split,
                                   const TMethodChoice& choice,
                                   const std::optional<TChildMeasure>& child = std::nullopt);
