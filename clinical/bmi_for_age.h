// BMI-for-age of children and adolescents by WHO's references: the Child Growth Standards (2006)
// from birth to 1,856 days, the Growth Reference 2007 from 61 months to under 229 months (19 years).
// Method of WHO's technical report of the 2006 standards and of the 2007 reference.
#pragma once

#include "lms.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// How the child was measured. Under 731 days the reference assumes lying (length), from then on
// standing (height); the other way is corrected by 0.7 cm.
// Visits store the values as numbers: they never change.
enum class TMeasuredPosition { Unknown = 0, Lying = 1, Standing = 2 };

enum class TGrowthReference {
    Who2006,  // Child Growth Standards, birth to 1,856 days, by day
    Who2007,  // Growth Reference 2007, 61 to 228 months, by month
};

// The class of a z-score. Under five (2006 standards) and from five (2007 reference) the names
// and cut-offs differ; an implausible z-score is never classified.
enum class TBmiForAgeClass {
    None,                     // not classified: no z-score, or |z| > 5
    SevereWasting,            // under 5: z < -3
    Wasting,                  // under 5: -3 <= z < -2
    Normal,                   // -2 <= z <= +1
    PossibleRiskOfOverweight, // under 5: +1 < z <= +2
    Overweight,               // under 5: +2 < z <= +3; from 5: +1 < z <= +2
    Obesity,                  // under 5: z > +3; from 5: z > +2
    SevereThinness,           // from 5: z < -3
    Thinness,                 // from 5: -3 <= z < -2
};

// The reference's parameters at an age, or nothing outside 0 days to under 229 months.
struct TGrowthAge {
    int Days = 0;                  // completed days since birth
    double Months = 0;             // days / 30.4375
    TGrowthReference Reference = TGrowthReference::Who2006;
    TLms Lms;
};

inline constexpr double DaysPerMonth = 30.4375;
// The last day with parameters: 229 months less a day (229 * 30.4375 = 6,970.19 days).
inline constexpr int LastReferenceDay = 6970;
// |z| beyond this is flagged as implausible.
inline constexpr double ImplausibleZ = 5;

// Completed days from the birth date to the measurement date (negative when measured before birth).
int AgeInDays(std::chrono::year_month_day birth, std::chrono::year_month_day measured);

// Parameters at an age in days: the day table up to 1,856 days; from there months = days/30.4375,
// with L, M and S interpolated between whole months (the 228-month row serves month 228 to 229).
// Nothing for negative ages and from 229 months (6,971 days) on.
std::optional<TGrowthAge> BmiForAgeParameters(bool female, int ageDays);

// The length or height the reference expects: +0.7 cm for a child under 731 days measured
// standing, -0.7 cm for a child of 731 days to 1,856 days measured lying. From 1,857 days on, and
// when the position is unknown, the height stands as measured.
double AdjustedHeightCm(double heightCm, int ageDays, TMeasuredPosition position);

// z = ((y/M)^L - 1)/(L*S) (ln(y/M)/S when L is 0); beyond +-3 WHO's tail rule: the distance from
// the 3 SD line in units of the 2-to-3 SD interval.
double BmiZScore(double bmi, const TLms& lms);

// The BMI at a z-score: M (1 + L S z)^(1/L), the tail rule beyond +-3 (its inverse).
double BmiAtZScore(double z, const TLms& lms);

// 100 * Phi(z), the share of the reference population below the z-score, in percent.
double PercentileOfZScore(double z);

// A percentile to one decimal with the given separator; below 0.1 "< 0,1", above 99.9 "> 99,9".
std::string PercentileText(double percentile, std::string_view decimalSeparator);

// The class of a z-score (taken to two decimals, as shown) for the reference in use.
TBmiForAgeClass BmiForAgeClassOf(double z, TGrowthReference reference);

// The Spanish name of a class, in lower case ("delgadez", "posible riesgo de sobrepeso"); empty for None.
std::string_view BmiForAgeClassText(TBmiForAgeClass value);

// "OMS 2006" or "OMS 2007".
std::string_view GrowthReferenceText(TGrowthReference reference);

// The age as "8 años y 3 meses", in completed years and months of 30.4375 days.
std::string AgeYearsMonthsText(int ageDays);

// The plausible measures of a child, both ends included: an infant from 38 cm and 0.5 kg.
inline constexpr double ChildMinHeightCm = 38;
inline constexpr double ChildMaxHeightCm = 230;
inline constexpr double ChildMinWeightKg = 0.5;
inline constexpr double ChildMaxWeightKg = 250;

struct TBmiForAgeInput {
    bool Female = false;
    int AgeDays = 0;
    double WeightKg = 0;
    double HeightCm = 0;  // as measured
    TMeasuredPosition Position = TMeasuredPosition::Unknown;
    bool Edema = false;
};

// Why a BMI-for-age is not computed.
enum class TBmiForAgeRefusal {
    None,
    AgeBeforeBirth,    // measured before the birth date
    AgeOutOfRange,     // 229 months or more
    WeightOutOfRange,
    HeightOutOfRange,
    Edema,             // weight-based indices are not computed with oedema (WHO's rule)
};

struct TBmiForAge {
    TBmiForAgeRefusal Refusal = TBmiForAgeRefusal::None;
    TGrowthAge Age;                  // valid unless the age is refused
    double HeightCm = 0;             // after the lying/standing correction
    double Bmi = 0;                  // kg/m2 with the corrected height; 0 when refused
    std::optional<double> Z;         // none when refused
    double Percentile = 0;           // 100 * Phi(z)
    bool Implausible = false;        // |z| > 5: shown, flagged, never classified
    TBmiForAgeClass Class = TBmiForAgeClass::None;
};

TBmiForAge AssessBmiForAge(const TBmiForAgeInput& input);

// The Spanish reason of a refusal, for the window and the batch mode; empty for None.
std::string_view BmiForAgeRefusalText(TBmiForAgeRefusal refusal);

// "valor improbable: revise peso y talla"
inline constexpr std::string_view ImplausibleBmiForAgeText = "valor improbable: revise peso y talla";

// The weight (kg) that gives the z-score's BMI at this age and corrected height.
double WeightAtBmiZScore(double z, const TGrowthAge& age, double heightCm);
