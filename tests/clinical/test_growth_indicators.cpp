// Every WHO growth indicator against z-scores worked by hand from the L, M, S rows of
// ../shared/growth (z = ((y/M)^L - 1)/(L S), the tail rule beyond +-3 where WHO restricts it),
// at the edges of ages, tables and flags.
#include "growth_indicators.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr double kTolerance = 1e-5;

struct Expected {
    std::optional<double> Z;  // none: refused for the reason below
    TGrowthRefusal Refusal = TGrowthRefusal::None;
};

void ExpectIndicator(const TIndicatorResult& got, const Expected& want, const char* what)
{
    EXPECT_EQ(got.Refusal, want.Refusal) << what;
    ASSERT_EQ(got.Z.has_value(), want.Z.has_value()) << what;
    if (want.Z) {
        EXPECT_NEAR(*got.Z, *want.Z, kTolerance) << what;
    }
}

Expected Refused(TGrowthRefusal why) { return {std::nullopt, why}; }

// A boy at birth, 2.5 kg, 46 cm, head 32 cm, the position left to the age (lying). Day 0 rows:
// weight L 0.3487 M 3.3464 S 0.14602; length M 49.8842 S 0.03795; weight-for-length at 46.0 cm;
// head M 34.4618 S 0.03686; no MUAC before 91 days.
TEST(GrowthIndicators, ABoyAtBirth)
{
    TGrowthInput in;
    in.AgeDays = 0;
    in.WeightKg = 2.5;
    in.LengthCm = 46;
    in.HeadCm = 32;
    in.ArmCm = 10;
    const TGrowthIndicators g = AssessGrowth(in);
    ExpectIndicator(g.WeightForAge, {-1.898780}, "weight-for-age");
    EXPECT_NEAR(g.WeightForAge.Percentile, 2.879672, 1e-5);
    EXPECT_EQ(g.WeightForAge.Class, TGrowthClass::Normal);
    ExpectIndicator(g.LengthForAge, {-2.051761}, "length-for-age");
    EXPECT_EQ(g.LengthForAge.Class, TGrowthClass::Stunting);
    ExpectIndicator(g.WeightForLength, {-0.465724}, "weight-for-length");
    EXPECT_FALSE(g.ByHeight);
    ExpectIndicator(g.BmiForAge, {-1.348249}, "BMI-for-age");
    ExpectIndicator(g.HeadCircumferenceForAge, {-1.938025}, "head");
    EXPECT_EQ(g.HeadCircumferenceForAge.Class, TGrowthClass::Normal);
    ExpectIndicator(g.ArmCircumferenceForAge, Refused(TGrowthRefusal::AgeOutOfRange), "MUAC");
    EXPECT_EQ(g.AcuteMalnutrition, TAcuteMalnutrition::NotAssessed);
    EXPECT_EQ(g.WeightForAge.Reference, TGrowthReference::Who2006);
}

// A girl of 11 kg and 84 cm at 730 and 731 days, lying, standing or not said: 0.7 cm is added
// standing under 731 days and taken away lying from 731; under 731 days weight-for-length,
// from 731 weight-for-height, both on the corrected figure. Weight-for-height at 83.3 cm equals
// weight-for-length at 84.0 cm: WHO's two tables are 0.7 cm apart.
TEST(GrowthIndicators, TheMeasuringPositionAt730And731Days)
{
    const struct {
        int Days;
        TMeasuredPosition Position;
        double Corrected;
        bool ByHeight;
        double LengthZ, WeightForLengthZ, BmiZ, WeightZ;
    } cases[] = {
        {730, TMeasuredPosition::Lying, 84.0, false, -0.744355, 0.023807, 0.138732, -0.342722},
        {730, TMeasuredPosition::Standing, 84.7, false, -0.527324, -0.148745, -0.055088, -0.342722},
        {730, TMeasuredPosition::Unknown, 84.0, false, -0.744355, 0.023807, 0.138732, -0.342722},
        {731, TMeasuredPosition::Lying, 83.3, true, -0.753020, 0.023807, 0.123080, -0.347538},
        {731, TMeasuredPosition::Standing, 84.0, true, -0.536092, -0.148745, -0.074659, -0.347538},
        {731, TMeasuredPosition::Unknown, 84.0, true, -0.536092, -0.148745, -0.074659, -0.347538},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Days << " days, position " << static_cast<int>(c.Position));
        TGrowthInput in;
        in.Female = true;
        in.AgeDays = c.Days;
        in.WeightKg = 11;
        in.LengthCm = 84;
        in.Position = c.Position;
        const TGrowthIndicators g = AssessGrowth(in);
        EXPECT_NEAR(g.LengthCm, c.Corrected, 1e-9);
        EXPECT_EQ(g.ByHeight, c.ByHeight);
        ExpectIndicator(g.LengthForAge, {c.LengthZ}, "length/height-for-age");
        ExpectIndicator(g.WeightForLength, {c.WeightForLengthZ}, "weight-for-length/height");
        ExpectIndicator(g.BmiForAge, {c.BmiZ}, "BMI-for-age");
        ExpectIndicator(g.WeightForAge, {c.WeightZ}, "weight-for-age");
    }
}

// A boy of 18 kg, 110 cm standing, head 50, arm 16 cm at 1,856 days (the day tables' last) and at
// 1,857 days (61.0103 months): the 2007 reference interpolated between months 61 and 62 for
// weight-for-age, height-for-age and BMI-for-age; nothing by length or circumference from 5.
TEST(GrowthIndicators, FromTheDayTablesToTheMonthTablesAt1857Days)
{
    TGrowthInput in;
    in.AgeDays = 1856;
    in.WeightKg = 18;
    in.LengthCm = 110;
    in.Position = TMeasuredPosition::Standing;
    in.HeadCm = 50;
    in.ArmCm = 16;
    TGrowthIndicators g = AssessGrowth(in);
    ExpectIndicator(g.WeightForAge, {-0.200905}, "weight-for-age 1856");
    EXPECT_NEAR(g.WeightForAge.Percentile, 42.038637, 1e-5);
    ExpectIndicator(g.LengthForAge, {-0.106412}, "height-for-age 1856");
    ExpectIndicator(g.WeightForLength, {-0.322655}, "weight-for-height 1856");
    ExpectIndicator(g.BmiForAge, {-0.236195}, "BMI-for-age 1856");
    ExpectIndicator(g.HeadCircumferenceForAge, {-0.517887}, "head 1856");
    ExpectIndicator(g.ArmCircumferenceForAge, {-0.393741}, "MUAC 1856");
    EXPECT_EQ(g.WeightForLength.Class, TGrowthClass::Normal);

    in.AgeDays = 1857;
    g = AssessGrowth(in);
    ExpectIndicator(g.WeightForAge, {-0.214671}, "weight-for-age 1857");
    EXPECT_EQ(g.WeightForAge.Reference, TGrowthReference::Who2007);
    ExpectIndicator(g.LengthForAge, {-0.058845}, "height-for-age 1857");
    EXPECT_EQ(g.LengthForAge.Reference, TGrowthReference::Who2007);
    ExpectIndicator(g.BmiForAge, {-0.309850}, "BMI-for-age 1857");
    ExpectIndicator(g.WeightForLength, Refused(TGrowthRefusal::AgeOutOfRange), "weight-for-height 1857");
    ExpectIndicator(g.HeadCircumferenceForAge, Refused(TGrowthRefusal::AgeOutOfRange), "head 1857");
    ExpectIndicator(g.ArmCircumferenceForAge, Refused(TGrowthRefusal::AgeOutOfRange), "MUAC 1857");
    EXPECT_EQ(g.AcuteMalnutrition, TAcuteMalnutrition::NotAssessed);
}

// Weight-for-age to 120 months, height-for-age and BMI-for-age to 228 (the 228-month row serves
// to the end of that month). 3,652 days is 119.98 months; 3,653 days 120.02. The boy of 8 of
// BMI-for-age (3,042 days, 128 cm, 30 kg) keeps his z 1.3456.
TEST(GrowthIndicators, TheReferenceFromFiveToNineteenYears)
{
    TGrowthInput in;
    in.AgeDays = 3652;
    in.WeightKg = 30;
    in.LengthCm = 175;
    ExpectIndicator(AssessGrowth(in).WeightForAge, {-0.234520}, "weight-for-age 3652");
    in.AgeDays = 3653;
    ExpectIndicator(AssessGrowth(in).WeightForAge, Refused(TGrowthRefusal::AgeOutOfRange), "weight-for-age 3653");
    // Month 228: L 1, M 176.5432, S 0.04134.
    in.AgeDays = 6970;
    ExpectIndicator(AssessGrowth(in).LengthForAge, {-0.211447}, "height-for-age 6970");
    in.AgeDays = 6971;
    const TGrowthIndicators adult = AssessGrowth(in);
    ExpectIndicator(adult.LengthForAge, Refused(TGrowthRefusal::AgeOutOfRange), "height-for-age 6971");
    ExpectIndicator(adult.BmiForAge, Refused(TGrowthRefusal::AgeOutOfRange), "BMI-for-age 6971");

    in.AgeDays = 3042;
    in.WeightKg = 30;
    in.LengthCm = 128;
    const TIndicatorResult bmi = AssessGrowth(in).BmiForAge;
    ExpectIndicator(bmi, {1.345644}, "BMI-for-age of the boy of 8");
    EXPECT_NEAR(bmi.Percentile, 91.079130, 1e-5);
    EXPECT_EQ(bmi.Class, TGrowthClass::Overweight);

    in.AgeDays = -1;
    const TGrowthIndicators before = AssessGrowth(in);
    ExpectIndicator(before.WeightForAge, Refused(TGrowthRefusal::AgeBeforeBirth), "before birth");
    ExpectIndicator(before.HeadCircumferenceForAge, Refused(TGrowthRefusal::AgeBeforeBirth), "before birth");
}

// Weight-for-length serves 45-110 cm lying, weight-for-height 65-120 cm standing, both ends taken,
// interpolated between the 0.1 cm rows; the corrected figure decides (65.5 cm lying at 800 days
// is 64.8 cm standing, below the table).
TEST(GrowthIndicators, WeightForLengthAndHeightAtTheirTablesEdges)
{
    const struct {
        int Days;
        TMeasuredPosition Position;
        double Cm, Kg;
        Expected Want;
    } cases[] = {
        {300, TMeasuredPosition::Lying, 45.0, 2.4, {-0.185032}},
        {300, TMeasuredPosition::Lying, 45.05, 2.4, {-0.222541}},  // halfway between 45.0 and 45.1
        {300, TMeasuredPosition::Lying, 110.0, 20, {1.017754}},
        {300, TMeasuredPosition::Lying, 44.9, 2.4, Refused(TGrowthRefusal::OutsideTable)},
        {300, TMeasuredPosition::Lying, 110.1, 20, Refused(TGrowthRefusal::OutsideTable)},
        {1000, TMeasuredPosition::Standing, 65.0, 7.5, {0.109524}},
        {1000, TMeasuredPosition::Standing, 120.0, 22, {-0.169384}},
        {1000, TMeasuredPosition::Standing, 64.9, 7.5, Refused(TGrowthRefusal::OutsideTable)},
        {1000, TMeasuredPosition::Standing, 120.1, 22, Refused(TGrowthRefusal::OutsideTable)},
        {800, TMeasuredPosition::Lying, 65.5, 7.5, Refused(TGrowthRefusal::OutsideTable)},
    };
    for (const auto& c : cases) {
        TGrowthInput in;
        in.AgeDays = c.Days;
        in.WeightKg = c.Kg;
        in.LengthCm = c.Cm;
        in.Position = c.Position;
        ExpectIndicator(AssessGrowth(in).WeightForLength, c.Want,
                        (std::to_string(c.Days) + " days, " + std::to_string(c.Cm) + " cm").c_str());
    }
}

// The restricted tail rule just beyond +-3 for weight-for-age (boy, 365 days: L 0.0645, M 9.646,
// S 0.10925): 13.477 kg is 3.0998 by the rule where the plain formula says 3.0945, 6.845 kg
// -3.0994 where it says -3.1053. Length-for-age and head circumference keep the plain formula.
TEST(GrowthIndicators, TheTailRuleJustBeyondThree)
{
    TGrowthInput in;
    in.AgeDays = 365;
    in.WeightKg = 13.477;
    EXPECT_NEAR(*AssessGrowth(in).WeightForAge.Z, 3.099794, kTolerance);
    in.WeightKg = 6.845;
    EXPECT_NEAR(*AssessGrowth(in).WeightForAge.Z, -3.099398, kTolerance);
    EXPECT_NEAR(GrowthZScore(13.477, {0.0645, 9.646, 0.10925}, false), 3.094503, kTolerance);

    // Length M 75.7391 S 0.03137: 83.1045 cm is z 3.1 straight.
    in.WeightKg.reset();
    in.LengthCm = 83.1045;
    EXPECT_NEAR(*AssessGrowth(in).LengthForAge.Z, 3.099999, kTolerance);
}

// WHO's flags just inside and outside their limits (the z-score to two decimals): weight-for-age
// -6 and +5, length-for-age +-6, weight-for-length, head and arm circumference +-5. A flagged
// z-score is kept, with its percentile, and never classed. Boy, 365 days; lengths 75.0 cm lying.
TEST(GrowthIndicators, FlagsJustInsideAndOutsideWhosLimits)
{
    enum Measure { Weight, Length, WeightAt75, Head, Arm };
    const struct {
        TGrowthIndicator Indicator;
        Measure What;
        double Value;
        double Z;
        bool Flagged;
    } cases[] = {
        {TGrowthIndicator::WeightForAge, Weight, 16.0441, 4.989979, false},
        {TGrowthIndicator::WeightForAge, Weight, 16.0713, 5.010006, true},
        {TGrowthIndicator::WeightForAge, Weight, 4.4900, -5.990043, false},
        {TGrowthIndicator::WeightForAge, Weight, 4.4737, -6.010051, true},
        {TGrowthIndicator::LengthForAge, Length, 89.9710, 5.990019, false},
        {TGrowthIndicator::LengthForAge, Length, 90.0185, 6.010011, true},
        {TGrowthIndicator::LengthForAge, Length, 61.5072, -5.990019, false},
        {TGrowthIndicator::LengthForAge, Length, 61.4597, -6.010011, true},
        {TGrowthIndicator::WeightForLength, WeightAt75, 14.4308, 4.989976, false},
        {TGrowthIndicator::WeightForLength, WeightAt75, 14.4519, 5.009966, true},
        {TGrowthIndicator::WeightForLength, WeightAt75, 6.2889, -4.990025, false},
        {TGrowthIndicator::WeightForLength, WeightAt75, 6.2769, -5.009967, true},
        {TGrowthIndicator::HeadCircumferenceForAge, Head, 52.4744, 4.989972, false},
        {TGrowthIndicator::HeadCircumferenceForAge, Head, 52.5001, 5.009977, true},
        {TGrowthIndicator::HeadCircumferenceForAge, Head, 39.6530, -4.989972, false},
        {TGrowthIndicator::HeadCircumferenceForAge, Head, 39.6273, -5.009977, true},
        {TGrowthIndicator::ArmCircumferenceForAge, Arm, 21.0292, 4.990034, false},
        {TGrowthIndicator::ArmCircumferenceForAge, Arm, 21.0557, 5.009966, true},
        {TGrowthIndicator::ArmCircumferenceForAge, Arm, 9.6974, -4.989964, false},
        {TGrowthIndicator::ArmCircumferenceForAge, Arm, 9.6784, -5.009961, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Indicator) << " " << c.Value);
        TGrowthInput in;
        in.AgeDays = 365;
        in.Position = TMeasuredPosition::Lying;
        switch (c.What) {
        case Weight: in.WeightKg = c.Value; break;
        case Length: in.LengthCm = c.Value; break;
        case WeightAt75: in.WeightKg = c.Value; in.LengthCm = 75; break;
        case Head: in.HeadCm = c.Value; break;
        case Arm: in.ArmCm = c.Value; break;
        }
        const TIndicatorResult r = AssessGrowth(in).Of(c.Indicator);
        ASSERT_TRUE(r.Z);
        EXPECT_NEAR(*r.Z, c.Z, kTolerance);
        EXPECT_EQ(r.Flagged, c.Flagged);
        if (c.Flagged) {
            EXPECT_EQ(r.Class, TGrowthClass::None);
        }
    }
    // The arm circumference has no class of its own; the head's beyond +-2.
    EXPECT_EQ(GrowthClassOf(TGrowthIndicator::ArmCircumferenceForAge, TGrowthReference::Who2006, -4), TGrowthClass::None);
}

// The classes at their cut-offs, on the z-score as shown (two decimals): -2.004 reads -2.00.
TEST(GrowthIndicators, ClassesAtTheirCutOffs)
{
    using I = TGrowthIndicator;
    using C = TGrowthClass;
    constexpr auto who2006 = TGrowthReference::Who2006;
    constexpr auto who2007 = TGrowthReference::Who2007;
    const struct {
        I Indicator;
        TGrowthReference Reference;
        double Z;
        C Class;
    } cases[] = {
        {I::LengthForAge, who2006, -3.01, C::SevereStunting}, {I::LengthForAge, who2006, -3.0, C::Stunting},
        {I::LengthForAge, who2007, -2.01, C::Stunting},       {I::LengthForAge, who2006, -2.004, C::Normal},
        {I::LengthForAge, who2006, 4, C::Normal},             {I::WeightForAge, who2006, -3.01, C::SevereUnderweight},
        {I::WeightForAge, who2006, -2.01, C::Underweight},    {I::WeightForAge, who2006, 2.5, C::Normal},
        {I::WeightForAge, who2007, -3.5, C::Underweight},     {I::WeightForAge, who2007, -2.0, C::Normal},
        {I::WeightForLength, who2006, -3.01, C::SevereWasting}, {I::WeightForLength, who2006, -3.0, C::Wasting},
        {I::WeightForLength, who2006, -2.0, C::Normal},       {I::WeightForLength, who2006, 1.0, C::Normal},
        {I::WeightForLength, who2006, 1.01, C::PossibleRiskOfOverweight},
        {I::WeightForLength, who2006, 2.01, C::Overweight},   {I::WeightForLength, who2006, 3.0, C::Overweight},
        {I::WeightForLength, who2006, 3.01, C::Obesity},      {I::BmiForAge, who2006, 1.5, C::PossibleRiskOfOverweight},
        {I::BmiForAge, who2007, 1.5, C::Overweight},          {I::BmiForAge, who2007, -2.5, C::Thinness},
        {I::HeadCircumferenceForAge, who2006, -2.01, C::Microcephaly},
        {I::HeadCircumferenceForAge, who2006, -2.0, C::Normal},
        {I::HeadCircumferenceForAge, who2006, 2.01, C::Macrocephaly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrowthClassOf(c.Indicator, c.Reference, c.Z), c.Class)
            << static_cast<int>(c.Indicator) << " " << c.Z;
    EXPECT_EQ(GrowthClassText(TGrowthClass::SevereStunting), "talla baja severa");
    EXPECT_EQ(GrowthClassText(TGrowthClass::Wasting), "emaciación");
    EXPECT_EQ(GrowthClassText(TGrowthClass::Macrocephaly), "macrocefalia");
}

// Bilateral pitting oedema: no weight-based z-score; length, head and arm still are, and the child
// has severe acute malnutrition. Boy, 365 days, 9.6 kg, 75 cm, head 46, arm 14 cm.
TEST(GrowthIndicators, OedemaLeavesOutEveryWeightBasedZScore)
{
    TGrowthInput in;
    in.AgeDays = 365;
    in.WeightKg = 9.6;
    in.LengthCm = 75;
    in.HeadCm = 46;
    in.ArmCm = 14;
    in.Edema = true;
    const TGrowthIndicators g = AssessGrowth(in);
    ExpectIndicator(g.WeightForAge, Refused(TGrowthRefusal::Edema), "weight-for-age");
    ExpectIndicator(g.WeightForLength, Refused(TGrowthRefusal::Edema), "weight-for-length");
    ExpectIndicator(g.BmiForAge, Refused(TGrowthRefusal::Edema), "BMI-for-age");
    ExpectIndicator(g.LengthForAge, {-0.311077}, "length-for-age");
    ExpectIndicator(g.HeadCircumferenceForAge, {-0.049583}, "head");
    ExpectIndicator(g.ArmCircumferenceForAge, {-0.583865}, "MUAC");
    EXPECT_EQ(g.AcuteMalnutrition, TAcuteMalnutrition::Severe);
    EXPECT_EQ(AcuteMalnutritionText(g.AcuteMalnutrition), "desnutrición aguda severa");
}

// Acute malnutrition from 6 to 59 months (183 to 1,826 days): MUAC under 115 mm or
// weight-for-length under -3 severe, MUAC 115 to under 125 mm or weight-for-length -3 to under
// -2 moderate. Boy at 75.0 cm lying: 7.3 kg is z -3.31, 7.6 kg -2.80, 8.0 kg -2.14, 8.1 kg -1.98.
TEST(GrowthIndicators, AcuteMalnutritionByWeightForLengthMuacAndAge)
{
    const struct {
        int Days;
        std::optional<double> Kg;
        std::optional<double> ArmCm;
        TAcuteMalnutrition Want;
    } cases[] = {
        {365, std::nullopt, 11.4, TAcuteMalnutrition::Severe},
        {365, std::nullopt, 11.5, TAcuteMalnutrition::Moderate},
        {365, std::nullopt, 12.4, TAcuteMalnutrition::Moderate},
        {365, std::nullopt, 12.5, TAcuteMalnutrition::None},
        {365, 7.3, std::nullopt, TAcuteMalnutrition::Severe},
        {365, 7.6, std::nullopt, TAcuteMalnutrition::Moderate},
        {365, 8.0, 14.0, TAcuteMalnutrition::Moderate},
        {365, 8.1, std::nullopt, TAcuteMalnutrition::None},
        {365, 8.1, 11.0, TAcuteMalnutrition::Severe},
        {365, std::nullopt, std::nullopt, TAcuteMalnutrition::NotAssessed},
        {182, std::nullopt, 11.0, TAcuteMalnutrition::NotAssessed},
        {183, std::nullopt, 11.0, TAcuteMalnutrition::Severe},
        {1826, std::nullopt, 11.0, TAcuteMalnutrition::Severe},
        {1827, std::nullopt, 11.0, TAcuteMalnutrition::NotAssessed},
    };
    for (const auto& c : cases) {
        TGrowthInput in;
        in.AgeDays = c.Days;
        in.WeightKg = c.Kg;
        in.LengthCm = 75;
        in.Position = TMeasuredPosition::Lying;
        in.ArmCm = c.ArmCm;
        EXPECT_EQ(AssessGrowth(in).AcuteMalnutrition, c.Want)
            << c.Days << " days, " << c.Kg.value_or(0) << " kg, arm " << c.ArmCm.value_or(0);
    }
}

// Surveys give the age in months: days = months x 30.4375 rounded to the nearest day.
TEST(GrowthIndicators, AgeInDaysFromMonths)
{
    const std::pair<double, int> cases[] = {{0, 0}, {6, 183}, {24, 731}, {60, 1826}, {61, 1857}, {120, 3653}, {0.5, 15}};
    for (const auto& [months, days] : cases)
        EXPECT_EQ(AgeDaysFromMonths(months), days) << months;
}

// Measures that cannot be a child's are refused, not scored.
TEST(GrowthIndicators, ImplausibleMeasuresAreRefused)
{
    TGrowthInput in;
    in.AgeDays = 400;
    in.WeightKg = 0.4;
    in.LengthCm = 75;
    in.HeadCm = 80;
    in.ArmCm = 4;
    const TGrowthIndicators g = AssessGrowth(in);
    for (const TIndicatorResult* r : {&g.WeightForAge, &g.WeightForLength, &g.BmiForAge, &g.HeadCircumferenceForAge,
                                      &g.ArmCircumferenceForAge})
        EXPECT_EQ(r->Refusal, TGrowthRefusal::MeasureOutOfRange);
    EXPECT_EQ(g.LengthForAge.Refusal, TGrowthRefusal::None);
}

}  // namespace
