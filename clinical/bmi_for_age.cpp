/*
 * Places a child's BMI on the WHO growth reference for its sex and age in days, giving a z-score,
 * a percentile and a class. AssessBmiForAge drives the whole path: it finds the L, M and S
 * parameters for the age, checks the measures, corrects the height for the measuring position, and
 * only then computes the BMI and its z-score. The first check that fails ends the path with a
 * refusal, leaving later results at their defaults. WeightAtBmiZScore goes the opposite way, from
 * a z-score to a weight.
 */
#include "bmi_for_age.h"

#include "who_bmi_for_age_tables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int LastLyingDay = 730;  // from 731 days the reference's child stands
constexpr double PositionCorrectionCm = 0.7;

}  // namespace

int AgeInDays(std::chrono::year_month_day birth, std::chrono::year_month_day measured)
{
    // Counts real calendar days, leap days included: 28 February to 1 March 2024 is 2. The result
    // is negative when the measurement precedes the birth, which AssessBmiForAge relies on to
    // refuse it.
    return static_cast<int>((std::chrono::sys_days{measured} - std::chrono::sys_days{birth}).count());
}

std::optional<TGrowthAge> BmiForAgeParameters(bool female, int ageDays)
{
    if (ageDays < 0 || ageDays > LastReferenceDay)
        return std::nullopt;
    TGrowthAge age;
    age.Days = ageDays;
    age.Months = ageDays / DaysPerMonth;
    if (ageDays <= WhoDayTableLastDay) {
        // The day tables are indexed directly by age, so their first row must be day 0 and no day
        // may be missing.
        const TWhoLmsRow& row = (female ? WhoBmiGirlsByDay : WhoBmiBoysByDay)[ageDays];
        age.Reference = TGrowthReference::Who2006;
        age.Lms = {.L = row.L, .M = row.M, .S = row.S};
        return age;
    }
    const auto& months = female ? WhoBmiGirlsByMonth : WhoBmiBoysByMonth;
    const int whole = static_cast<int>(std::floor(age.Months));
    // Turns months into row indexes. In the last tabulated month both indexes meet on the final
    // row instead of running past the end. Nothing limits them from below, so the day table must
    // reach the first month of this one.
    const int lower = std::min(whole, WhoMonthTableLastMonth) - WhoMonthTableFirstMonth;
    const int upper = std::min(whole + 1, WhoMonthTableLastMonth) - WhoMonthTableFirstMonth;
    age.Reference = TGrowthReference::Who2007;
    const TWhoMonthRow& below = months[lower];
    const TWhoMonthRow& above = months[upper];
    // The last argument is the part of the month elapsed: at 100.25 months it is 0.25, between the
    // rows for 100 and 101.
    age.Lms = LmsBetween({below.L, below.M, below.S}, {above.L, above.M, above.S}, age.Months - whole);
    return age;
}

double AdjustedHeightCm(double heightCm, int ageDays, TMeasuredPosition position)
{
    if (ageDays < 0 || ageDays > WhoDayTableLastDay)
        return heightCm;
    // The height is brought to the position the reference uses at that age: 85 cm measured
    // standing at 730 days becomes 85.7, and 85 cm measured lying at 731 days becomes 84.3.
    if (ageDays <= LastLyingDay && position == TMeasuredPosition::Standing)
        return heightCm + PositionCorrectionCm;
    if (ageDays > LastLyingDay && position == TMeasuredPosition::Lying)
        return heightCm - PositionCorrectionCm;
    return heightCm;
}

double BmiZScore(double bmi, const TLms& lms)
{
    const double z = LmsZ(bmi, lms);
    // Beyond 3 the z-score continues in a straight line, with the distance between the values at 2
    // and 3 as one unit. If those are 18 and 20, a BMI of 23 gives 3 + 3 / 2 = 4.5. The lower side
    // mirrors this with -2 and -3.
    if (z > 3) {
        const double sd3 = LmsValue(3, lms);
        return 3 + (bmi - sd3) / (sd3 - LmsValue(2, lms));
    }
    if (z < -3) {
        const double sd3 = LmsValue(-3, lms);
        return -3 + (bmi - sd3) / (LmsValue(-2, lms) - sd3);
    }
    return z;
}

double BmiAtZScore(double z, const TLms& lms)
{
    // Exact inverse of the tails in BmiZScore, so both must change together: with 18 and 20 at z 2
    // and 3, a z of 4.5 returns 20 + 1.5 * 2 = 23.
    if (z > 3) {
        const double sd3 = LmsValue(3, lms);
        return sd3 + (z - 3) * (sd3 - LmsValue(2, lms));
    }
    if (z < -3) {
        const double sd3 = LmsValue(-3, lms);
        return sd3 + (z + 3) * (LmsValue(-2, lms) - sd3);
    }
    return LmsValue(z, lms);
}

// The normal cumulative distribution as a percentage: z 0 gives 50 and z 1 about 84.1.
double PercentileOfZScore(double z) { return 50 * std::erfc(-z / std::sqrt(2.0)); }

std::string PercentileText(double percentile, std::string_view decimalSeparator)
{
    if (percentile < 0.1)
        return "< 0" + std::string(decimalSeparator) + "1";
    // Tested before rounding, so that 99.96 reads "> 99,9" and not "100,0".
    if (percentile > 99.9)
        return "> 99" + std::string(decimalSeparator) + "9";
    const long tenths = std::lround(percentile * 10);
    return std::to_string(tenths / 10) + std::string(decimalSeparator) + std::to_string(tenths % 10);
}

TBmiForAgeClass BmiForAgeClassOf(double z, TGrowthReference reference)
{
    // The class is judged on ShownZ(z), as is the implausible flag in AssessBmiForAge, so the two
    // agree at the limit.
    z = ShownZ(z);
    if (!std::isfinite(z) || std::abs(z) > ImplausibleZ)
        return TBmiForAgeClass::None;
    // The same z has different names in the two references: 1.5 is a possible risk of overweight
    // in the 2006 one and overweight in the 2007 one. Exact limits go to the milder class, so -2
    // and 1 are both normal.
    if (reference == TGrowthReference::Who2006) {
        if (z < -3)
            return TBmiForAgeClass::SevereWasting;
        if (z < -2)
            return TBmiForAgeClass::Wasting;
        if (z <= 1)
            return TBmiForAgeClass::Normal;
        if (z <= 2)
            return TBmiForAgeClass::PossibleRiskOfOverweight;
        if (z <= 3)
            return TBmiForAgeClass::Overweight;
        return TBmiForAgeClass::Obesity;
    }
    if (z < -3)
        return TBmiForAgeClass::SevereThinness;
    if (z < -2)
        return TBmiForAgeClass::Thinness;
    if (z <= 1)
        return TBmiForAgeClass::Normal;
    if (z <= 2)
        return TBmiForAgeClass::Overweight;
    return TBmiForAgeClass::Obesity;
}

std::string_view BmiForAgeClassText(TBmiForAgeClass value)
{
    switch (value) {
    case TBmiForAgeClass::None: return "";
    case TBmiForAgeClass::SevereWasting: return "emaciación severa";
    case TBmiForAgeClass::Wasting: return "emaciación";
    case TBmiForAgeClass::Normal: return "normal";
    case TBmiForAgeClass::PossibleRiskOfOverweight: return "posible riesgo de sobrepeso";
    case TBmiForAgeClass::Overweight: return "sobrepeso";
    case TBmiForAgeClass::Obesity: return "obesidad";
    case TBmiForAgeClass::SevereThinness: return "delgadez severa";
    case TBmiForAgeClass::Thinness: return "delgadez";
    }
    return "";
}

std::string_view GrowthReferenceText(TGrowthReference reference)
{
    return reference == TGrowthReference::Who2006 ? "OMS 2006" : "OMS 2007";
}

std::string AgeYearsMonthsText(int ageDays)
{
    if (ageDays < 0)
        return "";
    // Uses the same month length as BmiForAgeParameters, so the text matches the age looked up. 14
    // months read "1 año y 2 meses", 12 read "1 año", and under one month the days are given.
    const int months = static_cast<int>(std::floor(ageDays / DaysPerMonth));
    if (months == 0)
        return std::to_string(ageDays) + (ageDays == 1 ? " día" : " días");
    const int years = months / 12;
    const int rest = months % 12;
    const std::string monthsText = std::to_string(rest) + (rest == 1 ? " mes" : " meses");
    if (years == 0)
        return monthsText;
    const std::string yearsText = std::to_string(years) + (years == 1 ? " año" : " años");
    return rest == 0 ? yearsText : yearsText + " y " + monthsText;
}

TBmiForAge AssessBmiForAge(const TBmiForAgeInput& input)
{
    TBmiForAge result;
    // Tested separately because BmiForAgeParameters also returns nothing for a negative age, which
    // would then be reported as out of range.
    if (input.AgeDays < 0) {
        result.Refusal = TBmiForAgeRefusal::AgeBeforeBirth;
        return result;
    }
    const std::optional<TGrowthAge> age = BmiForAgeParameters(input.Female, input.AgeDays);
    if (!age) {
        result.Refusal = TBmiForAgeRefusal::AgeOutOfRange;
        return result;
    }
    // Stored before the measures are checked, so a refusal over weight or height still carries the
    // age.
    result.Age = *age;
    // Written as negated ranges so that NaN is refused too.
    if (!(input.WeightKg >= ChildMinWeightKg && input.WeightKg <= ChildMaxWeightKg)) {
        result.Refusal = TBmiForAgeRefusal::WeightOutOfRange;
        return result;
    }
    if (!(input.HeightCm >= ChildMinHeightCm && input.HeightCm <= ChildMaxHeightCm)) {
        result.Refusal = TBmiForAgeRefusal::HeightOutOfRange;
        return result;
    }
    result.HeightCm = AdjustedHeightCm(input.HeightCm, input.AgeDays, input.Position);
    const double metres = result.HeightCm / 100;
    result.Bmi = input.WeightKg / (metres * metres);
    // Comes after the BMI on purpose of order: with edema the corrected height and BMI are filled
    // in, but no z-score, percentile or class.
    if (input.Edema) {
        result.Refusal = TBmiForAgeRefusal::Edema;
        return result;
    }
    const double z = BmiZScore(result.Bmi, age->Lms);
    result.Z = z;
    result.Percentile = PercentileOfZScore(z);
    // An implausible result keeps its z-score and percentile; only the class is left as None.
    result.Implausible = std::abs(ShownZ(z)) > ImplausibleZ;
    result.Class = BmiForAgeClassOf(z, age->Reference);
    return result;
}

std::string_view BmiForAgeRefusalText(TBmiForAgeRefusal refusal)
{
    switch (refusal) {
    case TBmiForAgeRefusal::None: return "";
    case TBmiForAgeRefusal::AgeBeforeBirth: return "la fecha de medición es anterior a la de nacimiento";
    case TBmiForAgeRefusal::AgeOutOfRange: return "edad fuera de la referencia: de 0 a menos de 229 meses";
    case TBmiForAgeRefusal::WeightOutOfRange: return "peso fuera de rango (0,5 a 250 kg)";
    case TBmiForAgeRefusal::HeightOutOfRange: return "talla fuera de rango (38 a 230 cm)";
    case TBmiForAgeRefusal::Edema: return "edema: no se calcula el IMC para la edad";
    }
    return "";
}

double WeightAtBmiZScore(double z, const TGrowthAge& age, double heightCm)
{
    // No position correction is made here, so heightCm should already be the adjusted height. A
    // BMI of 16 at 110 cm gives 16 * 1.21 = 19.4 kg.
    const double metres = heightCm / 100;
    return BmiAtZScore(z, age.Lms) * metres * metres;
}
