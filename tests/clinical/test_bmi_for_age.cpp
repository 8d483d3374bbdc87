// BMI-for-age against WHO's published tables and hand-worked values.
#include "bmi_for_age.h"
#include "who_bmi_for_age_sd_columns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono;

constexpr int DaysOfMonth(int month) { return static_cast<int>(month * 30.4375 + 0.9999); }

// WHO's 2007 table lists, for each whole month, the BMI at -4 ... +4 SD. The z-score of each of
// those BMIs must be that SD, within the rounding of the published BMI; -4 and +4 go through the
// tail rule.
void ExpectPublishedSdColumnsGiveTheirZ(bool female, const auto& table)
{
    for (const TWhoPublishedSdRow& row : table) {
        // The first day on or after the whole month, so the parameters are that month's own
        // (interpolated by less than a day's worth).
        const auto age = BmiForAgeParameters(female, DaysOfMonth(row.Month));
        ASSERT_TRUE(age) << row.Month;
        ASSERT_EQ(age->Reference, TGrowthReference::Who2007);
        for (int k = -4; k <= 4; ++k)
            EXPECT_NEAR(BmiZScore(row.Bmi[k + 4], age->Lms), k, 0.01)
                << (female ? "girls" : "boys") << " month " << row.Month << " SD " << k;
    }
}

TEST(BmiForAgeTest, EveryPublishedSdColumnOfThe2007ReferenceGivesItsZ)
{
    ExpectPublishedSdColumnsGiveTheirZ(false, WhoPublishedSdBoys);
    ExpectPublishedSdColumnsGiveTheirZ(true, WhoPublishedSdGirls);
}

TEST(BmiForAgeTest, HandWorkedValuesIncludingTheTailRule)
{
    const TLms boy61{.L = -0.7387, .M = 15.2641, .S = 0.0839};
    const TLms girl228{.L = -0.7496, .M = 21.4269, .S = 0.14441};
    EXPECT_NEAR(BmiZScore(18.0, boy61), 1.85, 0.005);
    // 3.82 by the plain formula; the tail rule measures from the +3 SD line (20.166) in units of
    // the +2 to +3 SD interval (1.907).
    EXPECT_NEAR(BmiZScore(22.0, boy61), 3.96, 0.005);
    // -5.03 by the plain formula; by the tail rule -3 - (14.724 - 12.0) / 1.773.
    EXPECT_NEAR(BmiZScore(12.0, girl228), -4.54, 0.005);
    // The tail rule's inverse: +5 SD lies two 2-to-3 intervals above +3 SD.
    EXPECT_NEAR(BmiAtZScore(5, boy61), 20.166 + 2 * 1.907, 0.005);
    EXPECT_NEAR(BmiAtZScore(-5, girl228), 14.724 - 2 * 1.773, 0.005);
    EXPECT_NEAR(BmiAtZScore(0, girl228), 21.4269, 1e-9);
}

TEST(BmiForAgeTest, TheDayTableServesUpTo1856DaysAndTheMonthTableToUnder229Months)
{
    struct Case {
        bool female;
        int days;
        TGrowthReference reference;
        TLms lms;
    };
    const Case cases[] = {
        {false, 0, TGrowthReference::Who2006, {-0.3053, 13.4069, 0.0956}},
        {false, 730, TGrowthReference::Who2006, {-0.6473, 15.7356, 0.07771}},
        {false, 731, TGrowthReference::Who2006, {-0.6187, 16.0189, 0.07785}},
        {false, 1856, TGrowthReference::Who2006, {-0.7235, 15.184, 0.0874}},
        {true, 0, TGrowthReference::Who2006, {-0.0631, 13.3363, 0.09272}},
        {true, 1856, TGrowthReference::Who2006, {-0.5684, 15.2798, 0.09825}},
        // 1,948 days are exactly 64 months: month 64's row.
        {false, 1948, TGrowthReference::Who2007, {-0.8089, 15.2605, 0.08464}},
        // 1,963 days = 64.4928 months: 0.4928 of the way from month 64 to month 65.
        {false, 1963, TGrowthReference::Who2007, {-0.820383, 15.261190, 0.0847681}},
        // 3,000 days = 98.5626 months, between the girls' rows 98 and 99.
        {true, 3000, TGrowthReference::Who2007, {-1.409089, 15.759335, 0.1140476}},
        // 6,970 days = 228.99 months: the 228-month row serves the last month.
        {true, 6970, TGrowthReference::Who2007, {-0.7496, 21.4269, 0.14441}},
    };
    for (const Case& c : cases) {
        const auto age = BmiForAgeParameters(c.female, c.days);
        ASSERT_TRUE(age) << c.days;
        EXPECT_EQ(age->Days, c.days);
        EXPECT_EQ(age->Reference, c.reference) << c.days;
        EXPECT_NEAR(age->Lms.L, c.lms.L, 1e-6) << c.days;
        EXPECT_NEAR(age->Lms.M, c.lms.M, 1e-6) << c.days;
        EXPECT_NEAR(age->Lms.S, c.lms.S, 1e-7) << c.days;
    }
    EXPECT_NEAR(BmiForAgeParameters(false, 1857)->Months, 61.0103, 1e-4);
    EXPECT_FALSE(BmiForAgeParameters(true, 6971));
    EXPECT_FALSE(BmiForAgeParameters(false, -1));
}

TEST(BmiForAgeTest, LyingAndStandingAreCorrectedOnlyUnderFive)
{
    struct Case {
        int days;
        TMeasuredPosition position;
        double expected;
    };
    const Case cases[] = {
        {0, TMeasuredPosition::Lying, 50.0},
        {730, TMeasuredPosition::Standing, 50.7},
        {730, TMeasuredPosition::Unknown, 50.0},
        {731, TMeasuredPosition::Lying, 49.3},
        {731, TMeasuredPosition::Standing, 50.0},
        {1856, TMeasuredPosition::Lying, 49.3},
        {1857, TMeasuredPosition::Lying, 50.0},
        {3000, TMeasuredPosition::Standing, 50.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AdjustedHeightCm(50.0, c.days, c.position), c.expected) << c.days;
}

TEST(BmiForAgeTest, ClassesChangeJustPastEachCutOff)
{
    using enum TBmiForAgeClass;
    struct Case {
        TGrowthReference reference;
        double z;
        TBmiForAgeClass expected;
    };
    const Case cases[] = {
        {TGrowthReference::Who2007, -5.01, None},
        {TGrowthReference::Who2007, -5.0, SevereThinness},
        {TGrowthReference::Who2007, -3.01, SevereThinness},
        {TGrowthReference::Who2007, -3.0, Thinness},
        {TGrowthReference::Who2007, -2.01, Thinness},
        {TGrowthReference::Who2007, -2.0, Normal},
        {TGrowthReference::Who2007, 1.0, Normal},
        {TGrowthReference::Who2007, 1.004, Normal},  // shown as 1,00
        {TGrowthReference::Who2007, 1.01, Overweight},
        {TGrowthReference::Who2007, 2.0, Overweight},
        {TGrowthReference::Who2007, 2.01, Obesity},
        {TGrowthReference::Who2007, 5.0, Obesity},
        {TGrowthReference::Who2007, 5.01, None},
        {TGrowthReference::Who2006, -3.01, SevereWasting},
        {TGrowthReference::Who2006, -3.0, Wasting},
        {TGrowthReference::Who2006, -2.01, Wasting},
        {TGrowthReference::Who2006, -2.0, Normal},
        {TGrowthReference::Who2006, 1.0, Normal},
        {TGrowthReference::Who2006, 1.01, PossibleRiskOfOverweight},
        {TGrowthReference::Who2006, 2.0, PossibleRiskOfOverweight},
        {TGrowthReference::Who2006, 2.01, Overweight},
        {TGrowthReference::Who2006, 3.0, Overweight},
        {TGrowthReference::Who2006, 3.01, Obesity},
        {TGrowthReference::Who2006, 5.01, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BmiForAgeClassOf(c.z, c.reference), c.expected) << c.z;
    EXPECT_EQ(BmiForAgeClassText(PossibleRiskOfOverweight), "posible riesgo de sobrepeso");
    EXPECT_EQ(BmiForAgeClassText(SevereThinness), "delgadez severa");
    EXPECT_EQ(BmiForAgeClassText(SevereWasting), "emaciación severa");
}

TEST(BmiForAgeTest, PercentileToOneDecimalWithOpenEnds)
{
    struct Case {
        double z;
        const char* expected;
    };
    const Case cases[] = {
        {0, "50,0"},        {1, "84,1"},     {1.645, "95,0"}, {-1.2816, "10,0"},
        {-3, "0,1"},        {-3.1, "< 0,1"}, {2.9, "99,8"},  {3.1, "> 99,9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentileText(PercentileOfZScore(c.z), ","), c.expected) << c.z;
}

TEST(BmiForAgeTest, AgesFromDatesAndInWords)
{
    EXPECT_EQ(AgeInDays(2020y / February / 29, 2021y / February / 28), 365);
    EXPECT_EQ(AgeInDays(2018y / March / 1, 2026y / December / 15), 3211);
    EXPECT_EQ(AgeInDays(2026y / December / 15, 2026y / December / 14), -1);
    struct Case {
        int days;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 días"},  {1, "1 día"},  {30, "30 días"},  {31, "1 mes"},
        {365, "11 meses"},  {366, "1 año"},  {3211, "8 años y 9 meses"},  {6970, "19 años"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgeYearsMonthsText(c.days), c.text) << c.days;
}

TEST(BmiForAgeTest, AssessmentFlagsRefusesAndClassifies)
{
    // A boy of 61 months (1,857 days ~ month 61) with BMI 22.0: 1 m tall and 22 kg.
    TBmiForAgeInput boy{.Female = false, .AgeDays = 1857, .WeightKg = 22.0, .HeightCm = 100.0};
    TBmiForAge result = AssessBmiForAge(boy);
    EXPECT_EQ(result.Refusal, TBmiForAgeRefusal::None);
    EXPECT_EQ(result.Age.Reference, TGrowthReference::Who2007);
    EXPECT_DOUBLE_EQ(result.Bmi, 22.0);
    ASSERT_TRUE(result.Z);
    EXPECT_NEAR(*result.Z, 3.96, 0.01);
    EXPECT_FALSE(result.Implausible);
    EXPECT_EQ(result.Class, TBmiForAgeClass::Obesity);

    // 30 kg at 100 cm: z far above 5, shown but flagged and not classified.
    boy.WeightKg = 30.0;
    result = AssessBmiForAge(boy);
    ASSERT_TRUE(result.Z);
    EXPECT_GT(*result.Z, 5);
    EXPECT_TRUE(result.Implausible);
    EXPECT_EQ(result.Class, TBmiForAgeClass::None);

    // Either side of WHO's limit of 5, by the tail rule at month 61 (SD2 18.259, SD3 20.166 worked
    // from L, M and S): 23.9 kg gives z 4.959, classified; 25.0 kg gives 5.535, flagged and unclassified.
    const struct {
        double WeightKg, Z;
        bool Implausible;
        TBmiForAgeClass Class;
    } edges[] = {
        {23.9, 4.959, false, TBmiForAgeClass::Obesity},
        {25.0, 5.535, true, TBmiForAgeClass::None},
    };
    for (const auto& edge : edges) {
        boy.WeightKg = edge.WeightKg;
        result = AssessBmiForAge(boy);
        ASSERT_TRUE(result.Z) << edge.WeightKg;
        EXPECT_NEAR(*result.Z, edge.Z, 0.005) << edge.WeightKg;
        EXPECT_EQ(result.Implausible, edge.Implausible) << edge.WeightKg;
        EXPECT_EQ(result.Class, edge.Class) << edge.WeightKg;
    }

    // An infant measured standing: BMI on the corrected length.
    TBmiForAgeInput infant{.Female = true, .AgeDays = 100, .WeightKg = 5.0, .HeightCm = 55.0,
                           .Position = TMeasuredPosition::Standing};
    result = AssessBmiForAge(infant);
    EXPECT_DOUBLE_EQ(result.HeightCm, 55.7);
    EXPECT_NEAR(result.Bmi, 5.0 / (0.557 * 0.557), 1e-9);
    EXPECT_EQ(result.Age.Reference, TGrowthReference::Who2006);

    struct Refused {
        TBmiForAgeInput input;
        TBmiForAgeRefusal refusal;
    };
    const Refused refused[] = {
        {{.AgeDays = -1, .WeightKg = 20, .HeightCm = 110}, TBmiForAgeRefusal::AgeBeforeBirth},
        {{.AgeDays = 6971, .WeightKg = 60, .HeightCm = 170}, TBmiForAgeRefusal::AgeOutOfRange},
        {{.AgeDays = 10, .WeightKg = 0.49, .HeightCm = 50}, TBmiForAgeRefusal::WeightOutOfRange},
        {{.AgeDays = 10, .WeightKg = 3, .HeightCm = 37.9}, TBmiForAgeRefusal::HeightOutOfRange},
        {{.AgeDays = 10, .WeightKg = 3, .HeightCm = 50, .Edema = true}, TBmiForAgeRefusal::Edema},
    };
    for (const Refused& r : refused) {
        result = AssessBmiForAge(r.input);
        EXPECT_EQ(result.Refusal, r.refusal) << r.input.AgeDays;
        EXPECT_FALSE(result.Z);
        EXPECT_EQ(result.Class, TBmiForAgeClass::None);
        EXPECT_FALSE(BmiForAgeRefusalText(r.refusal).empty());
    }
    // The smallest infant the window accepts: 38 cm and 0.5 kg on the day of birth.
    EXPECT_EQ(AssessBmiForAge({.AgeDays = 0, .WeightKg = 0.5, .HeightCm = 38}).Refusal,
              TBmiForAgeRefusal::None);
}

TEST(BmiForAgeTest, HealthyWeightsAtTheChildsHeight)
{
    // Month 64 boy (1,948 days), 110 cm: the median BMI 15.2605 at 1.21 m2 is 18.465 kg.
    const auto age = BmiForAgeParameters(false, 1948);
    ASSERT_TRUE(age);
    EXPECT_NEAR(WeightAtBmiZScore(0, *age, 110), 18.465, 0.001);
    // +1 SD and -2 SD of month 64 (published 16.659 and 13.022 kg/m2) at 1.21 m2.
    EXPECT_NEAR(WeightAtBmiZScore(1, *age, 110), 20.157, 0.002);
    EXPECT_NEAR(WeightAtBmiZScore(-2, *age, 110), 15.757, 0.002);
}

}  // namespace
