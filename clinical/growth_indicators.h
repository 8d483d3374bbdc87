// Every WHO growth indicator of a child, by the method of WHO Anthro (0 to 5 years, Child Growth
// Standards 2006) and WHO AnthroPlus (5 to 19 years, Growth Reference 2007): each z-score with its
// percentile, WHO's flag for an implausible value and its class, and acute malnutrition from 6 to
// 59 months. BMI-for-age is the one of bmi_for_age.h, unchanged.
#pragma once

#include "bmi_for_age.h"

#include <optional>
#include <string_view>

enum class TGrowthIndicator {
    WeightForAge,            // 0 to 1,856 days; 2007 reference from 61 to 120 months
    LengthForAge,            // length under 731 days, height from then on, to 228 months
    WeightForLength,         // weight-for-length under 731 days, weight-for-height from 731
    BmiForAge,               // to 228 months
    HeadCircumferenceForAge, // 0 to 1,856 days
    ArmCircumferenceForAge,  // MUAC, 91 to 1,856 days
};

// The class of an indicator's z-score. Shown z-scores (two decimals) are classed, as WHO's
// programs do; a flagged value is never classed.
enum class TGrowthClass {
    None,                     // no z-score, a flagged one, or an indicator without classes (MUAC)
    Normal,
    SevereStunting,           // length/height-for-age < -3
    Stunting,                 // length/height-for-age < -2
    SevereUnderweight,        // weight-for-age < -3 (under 5)
    Underweight,              // weight-for-age < -2
    SevereWasting,            // weight-for-length/height or BMI-for-age < -3 (under 5)
    Wasting,                  // < -2
    PossibleRiskOfOverweight, // > +1 (under 5)
    Overweight,               // > +2 under 5, > +1 from 5 (BMI-for-age)
    Obesity,                  // > +3 under 5, > +2 from 5 (BMI-for-age)
    SevereThinness,           // BMI-for-age from 5: < -3
    Thinness,                 // BMI-for-age from 5: < -2
    Microcephaly,             // head circumference-for-age < -2
    Macrocephaly,             // head circumference-for-age > +2
};

// Why an indicator has no z-score.
enum class TGrowthRefusal {
    None,
    AgeBeforeBirth,   // measured before the birth date
    AgeOutOfRange,    // the indicator has no parameters at this age
    NoMeasure,        // a measure it needs was not taken
    MeasureOutOfRange,// a measure outside the plausible ranges below
    OutsideTable,     // weight-for-length outside 45-110 cm, weight-for-height outside 65-120 cm
    Edema,            // no weight-based z-score with bilateral pitting oedema
};

struct TIndicatorResult {
    TGrowthRefusal Refusal = TGrowthRefusal::NoMeasure;
    TGrowthReference Reference = TGrowthReference::Who2006;
    std::optional<double> Z;     // none when refused
    double Percentile = 0;       // 100 * Phi(z), percent
    bool Flagged = false;        // beyond WHO's limits of a plausible value: never classed
    TGrowthClass Class = TGrowthClass::None;
};

enum class TAcuteMalnutrition {
    NotAssessed,  // outside 6 to 59 months, or neither weight-for-length/height, MUAC nor oedema
    None,
    Moderate,     // weight-for-length/height -3 to under -2, or MUAC 115 to under 125 mm
    Severe,       // weight-for-length/height < -3, or MUAC < 115 mm, or bilateral pitting oedema
};

struct TGrowthInput {
    bool Female = false;
    int AgeDays = 0;                                // completed days since birth
    std::optional<double> WeightKg;
    std::optional<double> LengthCm;                 // as measured, lying or standing
    TMeasuredPosition Position = TMeasuredPosition::Unknown;  // Unknown: the reference's own for the age
    std::optional<double> HeadCm;                   // head circumference
    std::optional<double> ArmCm;                    // mid-upper arm circumference
    bool Edema = false;                             // bilateral pitting oedema
};

struct TGrowthIndicators {
    double LengthCm = 0;  // after the lying/standing correction; 0 without a length
    bool ByHeight = false; // weight-for-height (from 731 days) rather than weight-for-length
    TIndicatorResult WeightForAge;
    TIndicatorResult LengthForAge;
    TIndicatorResult WeightForLength;
    TIndicatorResult BmiForAge;
    TIndicatorResult HeadCircumferenceForAge;
    TIndicatorResult ArmCircumferenceForAge;
    TAcuteMalnutrition AcuteMalnutrition = TAcuteMalnutrition::NotAssessed;

    const TIndicatorResult& Of(TGrowthIndicator indicator) const;
};

// The plausible measures beside ChildMin/Max weight and height (bmi_for_age.h), both ends included.
inline constexpr double ChildMinHeadCm = 20;
inline constexpr double ChildMaxHeadCm = 70;
inline constexpr double ChildMinArmCm = 5;
inline constexpr double ChildMaxArmCm = 60;

// An age given in months, as surveys give it: days = months x 30.4375 rounded to the nearest day.
int AgeDaysFromMonths(double months);

// z = ((y/M)^L - 1)/(L*S) (ln(y/M)/S when L is 0). With `restricted`, WHO's tail rule beyond
// +-3: the distance from the 3 SD line in units of the 2-to-3 SD interval.
double GrowthZScore(double y, const TLms& lms, bool restricted);

// WHO's flag of an implausible z-score for the indicator (the z taken to two decimals):
// weight-for-age < -6 or > +5; length/height-for-age < -6 or > +6; the others < -5 or > +5.
bool FlaggedZScore(TGrowthIndicator indicator, double z);

// The class of a z-score (taken to two decimals) of the indicator by the reference in use; None
// for a flagged z-score and for arm circumference, whose cut-offs are in millimetres.
TGrowthClass GrowthClassOf(TGrowthIndicator indicator, TGrowthReference reference, double z);

// Every indicator the age and the measures allow.
TGrowthIndicators AssessGrowth(const TGrowthInput& input);

// The Spanish name of a class, in lower case ("talla baja severa"); empty for None.
std::string_view GrowthClassText(TGrowthClass value);
// "desnutrición aguda moderada", "desnutrición aguda severa", "sin desnutrición aguda"; empty
// when not assessed.
std::string_view AcuteMalnutritionText(TAcuteMalnutrition value);
