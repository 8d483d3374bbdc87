/*
 * Scores a child's weight, length, head and arm measures against the WHO references and names the
 * class of each result. AssessGrowth adjusts the length once and passes it to the length-based
 * indicators. Each indicator function checks age, presence and range of its measures, then returns
 * a refusal or picks the table by sex and age and lets Scored derive z, percentile, flag and
 * class. BMI-for-age is the exception: AssessBmiForAge computes it and the result is translated.
 * Acute malnutrition is judged last because it reads the weight-for-length result.
 */
#include "growth_indicators.h"

#include "who_growth_tables.h"

#include <algorithm>
#include <cmath>

// Method: WHO Multicentre Growth Reference Study Group. WHO Child Growth Standards: methods and
// development. Geneva: WHO; 2006 (chapter 7, the restricted tail rule); WHO Anthro for personal
// computers, manual (2011) and WHO AnthroPlus manual (2009): ages in days, the 0.7 cm correction,
// the flags and the classes. Growth Reference 2007: de Onis M et al. Bull World Health Organ
// 2007;85:660-7.

namespace {

constexpr int LastLyingDay = 730;  // from 731 days the reference's child stands
// 6 to 59 months of age in days of 30.4375: from 182.625 (day 183) to under 1,826.25 (day 1,826).
constexpr int FirstAcuteDay = 183;
constexpr int LastAcuteDay = 1826;
// MUAC cut-offs of acute malnutrition, in cm: 115 and 125 mm.
constexpr double SevereMuacCm = 11.5;
constexpr double ModerateMuacCm = 12.5;

TLms Lms(const TWhoLmsRow& row) { return {.L = row.L, .M = row.M, .S = row.S}; }

// The 2007 reference between whole months; its last row serves to the end of that month.
template <std::size_t N>
TLms MonthLms(const std::array<TWhoMonthRow, N>& rows, double months)
{
    // Rows are indexed from WhoMonthTableFirstMonth, and a smaller month would give a negative
    // index. Callers therefore come here only for ages past WhoDayTableLastDay.
    const int last = WhoMonthTableFirstMonth + static_cast<int>(N) - 1;
    const int whole = static_cast<int>(std::floor(months));
    // At 100.5 months the rows are those of months 100 and 101, with a fraction of 0.5.
    const TWhoMonthRow& lower = rows[std::min(whole, last) - WhoMonthTableFirstMonth];
    // In the last month both indexes are capped to the same row.
    const TWhoMonthRow& upper = rows[std::min(whole + 1, last) - WhoMonthTableFirstMonth];
    return LmsBetween({lower.L, lower.M, lower.S}, {upper.L, upper.M, upper.S}, months - whole);
}

// A length table's parameters between its 0.1 cm rows, for a length inside the table.
template <std::size_t N>
TLms LengthLms(const std::array<TWhoLmsRow, N>& rows, double firstCm, double cm)
{
    // Ten rows to the centimetre make this the row number: in a table that starts at 65.0, a
    // length of 65.25 gives 2.5, halfway between rows 2 and 3.
    double position = (cm - firstCm) * 10;
    // A length typed to the millimetre reads its own row, whatever the binary fraction says.
    if (const double nearest = std::round(position); std::abs(position - nearest) < 1e-7)
        position = nearest;
    // The cast cuts off the fraction and needs a position of zero or more, which WeightForLength
    // ensures by checking the table's limits first. On the last row, lower and upper are the same.
    const std::size_t lower = std::min(static_cast<std::size_t>(position), N - 1);
    const std::size_t upper = std::min(lower + 1, N - 1);
    return LmsBetween(Lms(rows[lower]), Lms(rows[upper]), position - static_cast<double>(lower));
}

// Both limits are included. A missing value is outside as well, so the caller need not test for it
// first.
bool Within(const std::optional<double>& value, double low, double high)
{
    // Written so that NaN falls outside.
    return value && *value >= low && *value <= high;
}

// The z-score, percentile, flag and class of a measure against its parameters.
TIndicatorResult Scored(TGrowthIndicator indicator, TGrowthReference reference, double y, const TLms& lms,
                        bool restricted)
{
    TIndicatorResult result;
    result.Refusal = TGrowthRefusal::None;
    result.Reference = reference;
    // The z kept in the result is not rounded; FlaggedZScore and GrowthClassOf each apply ShownZ
    // themselves.
    const double z = GrowthZScore(y, lms, restricted);
    result.Z = z;
    result.Percentile = PercentileOfZScore(z);
    result.Flagged = FlaggedZScore(indicator, z);
    // Comes back as None when the z-score is flagged, so an implausible measure gets no class.
    result.Class = GrowthClassOf(indicator, reference, z);
    return result;
}

// Sets the reason alone and leaves the other members at their defaults.
TIndicatorResult Refused(TGrowthRefusal why)
{
    TIndicatorResult result;
    result.Refusal = why;
    return result;
}

// The limits belong to the milder class: exactly -3 is Stunting and exactly -2 is Normal. There is
// no class for tall children, so a high z is Normal.
TGrowthClass LengthClass(double z)
{
    return z < -3 ? TGrowthClass::SevereStunting : z < -2 ? TGrowthClass::Stunting : TGrowthClass::Normal;
}

// As with length, a high z is Normal here; excess weight is named by the weight-for-length and BMI
// classes.
TGrowthClass WeightClassUnderFive(double z)
{
    return z < -3 ? TGrowthClass::SevereUnderweight : z < -2 ? TGrowthClass::Underweight : TGrowthClass::Normal;
}

// AnthroPlus names one class of weight-for-age from 5 to 10 years.
TGrowthClass WeightClassFromFive(double z) { return z < -2 ? TGrowthClass::Underweight : TGrowthClass::Normal; }

// Tested from the extremes inwards, since a z of 3.5 also passes the tests for 2 and 1. A limit
// itself falls in the milder class: exactly 3 is Overweight, exactly 1 is Normal.
TGrowthClass WeightForLengthClass(double z)
{
    if (z < -3)
        return TGrowthClass::SevereWasting;
    if (z < -2)
        return TGrowthClass::Wasting;
    if (z > 3)
        return TGrowthClass::Obesity;
    if (z > 2)
        return TGrowthClass::Overweight;
    if (z > 1)
        return TGrowthClass::PossibleRiskOfOverweight;
    return TGrowthClass::Normal;
}

// Exactly -2 and exactly 2 are both Normal.
TGrowthClass HeadClass(double z)
{
    return z < -2 ? TGrowthClass::Microcephaly : z > 2 ? TGrowthClass::Macrocephaly : TGrowthClass::Normal;
}

TIndicatorResult WeightForAge(const TGrowthInput& in)
{
    const double months = in.AgeDays / DaysPerMonth;
    // The months are not rounded down, so the first day past the last month of the weight table is
    // already refused.
    if (in.AgeDays > WhoDayTableLastDay && months > WhoWeightMonthTableLastMonth)
        return Refused(TGrowthRefusal::AgeOutOfRange);
    if (!in.WeightKg)
        return Refused(TGrowthRefusal::NoMeasure);
    if (!Within(in.WeightKg, ChildMinWeightKg, ChildMaxWeightKg))
        return Refused(TGrowthRefusal::MeasureOutOfRange);
    // Retained fluid adds weight that is not growth, so the figure would mislead. This comes after
    // the measure checks, so a missing or impossible weight is reported as such even with edema.
    if (in.Edema)
        return Refused(TGrowthRefusal::Edema);
    // The day is the index itself, without an offset. Negative ages never get here, as
    // AssessGrowth turns them away first.
    if (in.AgeDays <= WhoDayTableLastDay) {
        const auto& rows = in.Female ? WhoWeightForAgeGirlsByDay : WhoWeightForAgeBoysByDay;
        return Scored(TGrowthIndicator::WeightForAge, TGrowthReference::Who2006, *in.WeightKg, Lms(rows[in.AgeDays]), true);
    }
    const auto& rows = in.Female ? WhoWeightForAgeGirlsByMonth : WhoWeightForAgeBoysByMonth;
    // Weight is skewed at the tails, hence the restricted score here, unlike length and head.
    return Scored(TGrowthIndicator::WeightForAge, TGrowthReference::Who2007, *in.WeightKg, MonthLms(rows, months), true);
}

// Presence and range are judged on the length as measured in the input, the score on lengthCm, the
// adjusted one. Without a measure lengthCm means nothing, so the checks must come first.
TIndicatorResult LengthForAge(const TGrowthInput& in, double lengthCm)
{
    if (in.AgeDays > LastReferenceDay)
        return Refused(TGrowthRefusal::AgeOutOfRange);
    if (!in.LengthCm)
        return Refused(TGrowthRefusal::NoMeasure);
    if (!Within(in.LengthCm, ChildMinHeightCm, ChildMaxHeightCm))
        return Refused(TGrowthRefusal::MeasureOutOfRange);
    if (in.AgeDays <= WhoDayTableLastDay) {
        const auto& rows = in.Female ? WhoLengthForAgeGirlsByDay : WhoLengthForAgeBoysByDay;
        return Scored(TGrowthIndicator::LengthForAge, TGrowthReference::Who2006, lengthCm, Lms(rows[in.AgeDays]), false);
    }
    const auto& rows = in.Female ? WhoHeightForAgeGirlsByMonth : WhoHeightForAgeBoysByMonth;
    return Scored(TGrowthIndicator::LengthForAge, TGrowthReference::Who2007, lengthCm,
                  MonthLms(rows, in.AgeDays / DaysPerMonth), false);
}

TIndicatorResult WeightForLength(const TGrowthInput& in, double lengthCm, bool byHeight)
{
    if (in.AgeDays > WhoDayTableLastDay)
        return Refused(TGrowthRefusal::AgeOutOfRange);
    if (!in.WeightKg || !in.LengthCm)
        return Refused(TGrowthRefusal::NoMeasure);
    if (!Within(in.WeightKg, ChildMinWeightKg, ChildMaxWeightKg) ||
        !Within(in.LengthCm, ChildMinHeightCm, ChildMaxHeightCm))
        return Refused(TGrowthRefusal::MeasureOutOfRange);
    // The limits and the table chosen below have to follow the same byHeight, because first is
    // also the origin of the row numbers.
    const double first = byHeight ? WhoHeightTableFirstCm : WhoLengthTableFirstCm;
    const double last = byHeight ? WhoHeightTableLastCm : WhoLengthTableLastCm;
    // Uses the adjusted length, the one that will be looked up, and is written as a negation so
    // that NaN is refused. Without this check LengthLms could compute a row before the table.
    if (!(lengthCm >= first && lengthCm <= last))
        return Refused(TGrowthRefusal::OutsideTable);
    if (in.Edema)
        return Refused(TGrowthRefusal::Edema);
    const TLms lms = byHeight ? LengthLms(in.Female ? WhoWeightForHeightGirls : WhoWeightForHeightBoys, first, lengthCm)
                              : LengthLms(in.Female ? WhoWeightForLengthGirls : WhoWeightForLengthBoys, first, lengthCm);
    return Scored(TGrowthIndicator::WeightForLength, TGrowthReference::Who2006, *in.WeightKg, lms, true);
}

TGrowthClass FromBmiClass(TBmiForAgeClass value)
{
    // No default case, so a compiler that checks switches can point out an enumerator added later.
    // The return after it serves values outside the enumeration.
    switch (value) {
    case TBmiForAgeClass::None: return TGrowthClass::None;
    case TBmiForAgeClass::SevereWasting: return TGrowthClass::SevereWasting;
    case TBmiForAgeClass::Wasting: return TGrowthClass::Wasting;
    case TBmiForAgeClass::Normal: return TGrowthClass::Normal;
    case TBmiForAgeClass::PossibleRiskOfOverweight: return TGrowthClass::PossibleRiskOfOverweight;
    case TBmiForAgeClass::Overweight: return TGrowthClass::Overweight;
    case TBmiForAgeClass::Obesity: return TGrowthClass::Obesity;
    case TBmiForAgeClass::SevereThinness: return TGrowthClass::SevereThinness;
    case TBmiForAgeClass::Thinness: return TGrowthClass::Thinness;
    }
    return TGrowthClass::None;
}

// BMI-for-age as bmi_for_age.h computes it, so its figures stay those it always gave.
TIndicatorResult BmiForAge(const TGrowthInput& in)
{
    if (in.AgeDays > LastReferenceDay)
        return Refused(TGrowthRefusal::AgeOutOfRange);
    if (!in.WeightKg || !in.LengthCm)
        return Refused(TGrowthRefusal::NoMeasure);
    // Gets the length as measured together with the position, not the adjusted length the other
    // indicators use.
    const TBmiForAge b = AssessBmiForAge({.Female = in.Female,
                                          .AgeDays = in.AgeDays,
                                          .WeightKg = *in.WeightKg,
                                          .HeightCm = *in.LengthCm,
                                          .Position = in.Position,
                                          .Edema = in.Edema});
    // Only None leaves the switch and goes on to the result; the other refusals return their
    // counterpart here, with weight and height merged into one.
    switch (b.Refusal) {
    case TBmiForAgeRefusal::None: break;
    case TBmiForAgeRefusal::AgeBeforeBirth: return Refused(TGrowthRefusal::AgeBeforeBirth);
    case TBmiForAgeRefusal::AgeOutOfRange: return Refused(TGrowthRefusal::AgeOutOfRange);
    case TBmiForAgeRefusal::WeightOutOfRange:
    case TBmiForAgeRefusal::HeightOutOfRange: return Refused(TGrowthRefusal::MeasureOutOfRange);
    case TBmiForAgeRefusal::Edema: return Refused(TGrowthRefusal::Edema);
    }
    TIndicatorResult result;
    result.Refusal = TGrowthRefusal::None;
    result.Reference = b.Age.Reference;
    result.Z = b.Z;
    result.Percentile = b.Percentile;
    result.Flagged = b.Implausible;
    // Taken from the assessment's own class rather than through GrowthClassOf.
    result.Class = FromBmiClass(b.Class);
    return result;
}

TIndicatorResult HeadForAge(const TGrowthInput& in)
{
    // Head has no monthly table here, so the indicator ends with the daily one.
    if (in.AgeDays > WhoDayTableLastDay)
        return Refused(TGrowthRefusal::AgeOutOfRange);
    if (!in.HeadCm)
        return Refused(TGrowthRefusal::NoMeasure);
    if (!Within(in.HeadCm, ChildMinHeadCm, ChildMaxHeadCm))
        return Refused(TGrowthRefusal::MeasureOutOfRange);
    const auto& rows = in.Female ? WhoHeadForAgeGirlsByDay : WhoHeadForAgeBoysByDay;
    return Scored(TGrowthIndicator::HeadCircumferenceForAge, TGrowthReference::Who2006, *in.HeadCm,
                  Lms(rows[in.AgeDays]), false);
}

TIndicatorResult ArmForAge(const TGrowthInput& in)
{
    if (in.AgeDays < WhoArmTableFirstDay || in.AgeDays > WhoDayTableLastDay)
        return Refused(TGrowthRefusal::AgeOutOfRange);
    if (!in.ArmCm)
        return Refused(TGrowthRefusal::NoMeasure);
    if (!Within(in.ArmCm, ChildMinArmCm, ChildMaxArmCm))
        return Refused(TGrowthRefusal::MeasureOutOfRange);
    const auto& rows = in.Female ? WhoArmForAgeGirlsByDay : WhoArmForAgeBoysByDay;
    // Row 0 is the day WhoArmTableFirstDay, so ten days later is row 10. The lower age check above
    // keeps the index from going negative.
    return Scored(TGrowthIndicator::ArmCircumferenceForAge, TGrowthReference::Who2006, *in.ArmCm,
                  Lms(rows[in.AgeDays - WhoArmTableFirstDay]), true);
}

TAcuteMalnutrition AcuteMalnutrition(const TGrowthInput& in, const TIndicatorResult& weightForLength)
{
    if (in.AgeDays < FirstAcuteDay || in.AgeDays > LastAcuteDay)
        return TAcuteMalnutrition::NotAssessed;
    // A flagged z-score is left out as if it had not been measured. The rounded figure is
    // compared, so the verdict agrees with the z the user sees.
    const std::optional<double> whz =
        weightForLength.Z && !weightForLength.Flagged ? std::optional(ShownZ(*weightForLength.Z)) : std::nullopt;
    // An arm measure out of range is ignored here rather than refused, so the other signs can
    // still decide.
    const std::optional<double> muac =
        Within(in.ArmCm, ChildMinArmCm, ChildMaxArmCm) ? in.ArmCm : std::nullopt;
    // One sign is enough: a z of -1 with an arm of 11.3 cm is severe, as 11.3 < 11.5. Edema is
    // read from the input because it makes WeightForLength refuse and leaves no z. Severe goes
    // first, since its values would also pass the moderate test.
    if (in.Edema || (whz && *whz < -3) || (muac && *muac < SevereMuacCm))
        return TAcuteMalnutrition::Severe;
    // The cut-offs are strict: an arm of exactly 11.5 cm is moderate, and one of 12.5 cm is not.
    if ((whz && *whz < -2) || (muac && *muac < ModerateMuacCm))
        return TAcuteMalnutrition::Moderate;
    // "None" requires at least one usable measure; with neither, nothing can be ruled out and the
    // answer is NotAssessed.
    if (whz || muac)
        return TAcuteMalnutrition::None;
    return TAcuteMalnutrition::NotAssessed;
}

}  // namespace

// Returns a reference into this object, so it must not outlive it.
const TIndicatorResult& TGrowthIndicators::Of(TGrowthIndicator indicator) const
{
    switch (indicator) {
    case TGrowthIndicator::WeightForAge: return WeightForAge;
    case TGrowthIndicator::LengthForAge: return LengthForAge;
    case TGrowthIndicator::WeightForLength: return WeightForLength;
    case TGrowthIndicator::BmiForAge: return BmiForAge;
    case TGrowthIndicator::HeadCircumferenceForAge: return HeadCircumferenceForAge;
    case TGrowthIndicator::ArmCircumferenceForAge: return ArmCircumferenceForAge;
    }
    return WeightForAge;
}

TGrowthClass GrowthClassOf(TGrowthIndicator indicator, TGrowthReference reference, double z)
{
    // Goes before the rounding below, as FlaggedZScore takes the raw z and rounds it itself. It
    // also keeps NaN from reaching the classes, where failed comparisons would end in Normal.
    if (FlaggedZScore(indicator, z))
        return TGrowthClass::None;
    z = ShownZ(z);
    switch (indicator) {
    case TGrowthIndicator::WeightForAge:
        // The reference decides, not the age: scores from the 2006 standards have a severe class,
        // those from 2007 do not.
        return reference == TGrowthReference::Who2006 ? WeightClassUnderFive(z) : WeightClassFromFive(z);
    case TGrowthIndicator::LengthForAge: return LengthClass(z);
    case TGrowthIndicator::WeightForLength: return WeightForLengthClass(z);
    case TGrowthIndicator::BmiForAge: return FromBmiClass(BmiForAgeClassOf(z, reference));
    case TGrowthIndicator::HeadCircumferenceForAge: return HeadClass(z);
    // Arm circumference has no z-score class; its cut-offs in centimetres are applied in
    // AcuteMalnutrition.
    case TGrowthIndicator::ArmCircumferenceForAge: return TGrowthClass::None;
    }
    return TGrowthClass::None;
}

// Rounds to the nearest day, halves upwards for positive ages. With 30.4375 days a month, 6 months
// is 182.625 and gives day 183, the first for acute malnutrition; 24 months is 730.5 and gives
// 731, the first day of standing height.
int AgeDaysFromMonths(double months) { return static_cast<int>(std::lround(months * DaysPerMonth)); }

// With restricted set, a score beyond 3 or -3 is measured in steps as wide as the gap between the
// second and third deviations, so extreme tails do not distort it.
double GrowthZScore(double y, const TLms& lms, bool restricted)
{
    const double z = LmsZ(y, lms);
    if (!restricted)
        return z;
    // With 12 kg at 2 and 13 kg at 3, a child of 15 kg scores 3 + (15 - 13) / (13 - 12) = 5. At 13
    // kg the formula gives 3, so it joins the plain score without a jump.
    if (z > 3) {
        const double sd3 = LmsValue(3, lms);
        return 3 + (y - sd3) / (sd3 - LmsValue(2, lms));
    }
    // The mirror image: with 8 kg at -2 and 7 kg at -3, a child of 6 kg scores -3 + (6 - 7) / (8 -
    // 7) = -4.
    if (z < -3) {
        const double sd3 = LmsValue(-3, lms);
        return -3 + (y - sd3) / (LmsValue(-2, lms) - sd3);
    }
    return z;
}

bool FlaggedZScore(TGrowthIndicator indicator, double z)
{
    z = ShownZ(z);
    // NaN would fail both comparisons below and pass for plausible, so it is caught here along
    // with the infinities.
    if (!std::isfinite(z))
        return true;
    switch (indicator) {
    case TGrowthIndicator::WeightForAge: return z < -6 || z > 5;
    case TGrowthIndicator::LengthForAge: return z < -6 || z > 6;
    // Serves weight-for-length, BMI, head and arm. The limits themselves are not flagged: exactly
    // 5 is still accepted.
    default: return z < -5 || z > 5;
    }
}

TGrowthIndicators AssessGrowth(const TGrowthInput& input)
{
    TGrowthIndicators g;
    // Has to come before the indicators, which use the age in days as a table index.
    if (input.AgeDays < 0) {
        for (TIndicatorResult* r : {&g.WeightForAge, &g.LengthForAge, &g.WeightForLength, &g.BmiForAge,
                                    &g.HeadCircumferenceForAge, &g.ArmCircumferenceForAge})
            *r = Refused(TGrowthRefusal::AgeBeforeBirth);
        return g;
    }
    // Depends on age alone, not on how the child was measured; the position goes into
    // AdjustedHeightCm instead.
    g.ByHeight = input.AgeDays > LastLyingDay;
    // With no length, g.LengthCm keeps its default, and the indicators that receive it refuse
    // before using it.
    if (input.LengthCm)
        g.LengthCm = AdjustedHeightCm(*input.LengthCm, input.AgeDays, input.Position);
    g.WeightForAge = WeightForAge(input);
    g.LengthForAge = LengthForAge(input, g.LengthCm);
    g.WeightForLength = WeightForLength(input, g.LengthCm, g.ByHeight);
    g.BmiForAge = BmiForAge(input);
    g.HeadCircumferenceForAge = HeadForAge(input);
    g.ArmCircumferenceForAge = ArmForAge(input);
    // Must follow the assignment of g.WeightForLength, whose z-score and flag it reads.
    g.AcuteMalnutrition = AcuteMalnutrition(input, g.WeightForLength);
    return g;
}

// None gives an empty text, so a flagged or unclassed result shows no label. The views point to
// literals and stay valid for the life of the program.
std::string_view GrowthClassText(TGrowthClass value)
{
    switch (value) {
    case TGrowthClass::None: return "";
    case TGrowthClass::Normal: return "normal";
    case TGrowthClass::SevereStunting: return "talla baja severa";
    case TGrowthClass::Stunting: return "talla baja";
    case TGrowthClass::SevereUnderweight: return "bajo peso severo";
    case TGrowthClass::Underweight: return "bajo peso";
    case TGrowthClass::SevereWasting: return "emaciación severa";
    case TGrowthClass::Wasting: return "emaciación";
    case TGrowthClass::PossibleRiskOfOverweight: return "posible riesgo de sobrepeso";
    case TGrowthClass::Overweight: return "sobrepeso";
    case TGrowthClass::Obesity: return "obesidad";
    case TGrowthClass::SevereThinness: return "delgadez severa";
    case TGrowthClass::Thinness: return "delgadez";
    case TGrowthClass::Microcephaly: return "microcefalia";
    case TGrowthClass::Macrocephaly: return "macrocefalia";
    }
    return "";
}

// An empty text means it was not assessed, which differs from the text for None: assessed, with no
// sign found.
std::string_view AcuteMalnutritionText(TAcuteMalnutrition value)
{
    switch (value) {
    case TAcuteMalnutrition::NotAssessed: return "";
    case TAcuteMalnutrition::None: return "sin desnutrición aguda";
    case TAcuteMalnutrition::Moderate: return "desnutrición aguda moderada";
    case TAcuteMalnutrition::Severe: return "desnutrición aguda severa";
    }
    return "";
}
