// Children's energy equations against hand-worked values, and the ages each one refuses.
#include "child_energy.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Schofield's bands start at 3 years: under 3 resting energy times a PAL would leave out growth.
TEST(ChildEnergyTest, SchofieldChildrensBandsHoldTheirLowerEnd)
{
    struct Case {
        bool female;
        double years;
        double weight;
        double expected;
    };
    // Each sex has a row on both sides of its change of coefficients: boys move from 22.706 at 8
    // years to 17.686 at 10, girls from 20.315 at 9.5 to 13.384 at 15. The row at 3 years is the
    // lowest age accepted, and 17.99 lies just under the first age refused.
    const Case cases[] = {
        {false, 3, 14, 822.184},                 // 22.706 * 14 + 504.3
        {false, 8, 30, 1185.48},                 // 22.706 * 30 + 504.3
        {false, 10, 32, 1224.152},               // 17.686 * 32 + 658.2
        {false, 17.99, 60, 1719.36},             // 17.686 * 60 + 658.2
        {true, 9.5, 28, 1054.72},                // 20.315 * 28 + 485.9
        {true, 15, 50, 1361.8},                  // 13.384 * 50 + 692.6
    };
    for (const Case& c : cases) {
        const auto bmr = SchofieldChildBmr(c.female, c.years, c.weight);
        ASSERT_TRUE(bmr) << c.years;
        EXPECT_NEAR(*bmr, c.expected, 1e-9) << c.years;
    }
    // Outside 3 to under 18 years the result is empty, not zero or the nearest band's value: 18 is
    // already too old, and 2.99 is still too young.
    EXPECT_FALSE(SchofieldChildBmr(false, 18, 70));
    EXPECT_FALSE(SchofieldChildBmr(true, -0.1, 3));
    EXPECT_FALSE(SchofieldChildBmr(false, 0, 3.5));
    EXPECT_FALSE(SchofieldChildBmr(true, 2.99, 12));
}

// IOM 2005, 0 to 35 months: 89 W - 100 plus growth by completed months, at each band's edges.
TEST(ChildEnergyTest, Iom2005InfantRequirementByCompletedMonths)
{
    // Both edges of each growth band are here: 0 and 3, 4 and 6, 7 and 12, 13 and 35 months.
    // Months 3 and 4 share a weight of 6 kg, so their difference of 119 kcal is the growth term
    // alone, 175 - 56.
    const struct {
        int months;
        double weight;
        double expected;
    } cases[] = {
        {0, 3.5, 386.5},    // the newborn boy: 311.5 - 100 + 175
        {3, 6, 609},        // 534 - 100 + 175
        {4, 6, 490},        // 534 - 100 + 56
        {6, 7.5, 623.5},    // 667.5 - 100 + 56
        {7, 8, 634},        // 712 - 100 + 22
        {12, 8.9, 714.1},   // the 12-month girl: 792.1 - 100 + 22
        {13, 9.5, 765.5},   // 845.5 - 100 + 20
        {35, 14, 1166},     // 1246 - 100 + 20
    };
    for (const auto& c : cases) {
        const auto eer = Iom2005InfantEer(c.months, c.weight);
        ASSERT_TRUE(eer) << c.months;
        EXPECT_NEAR(*eer, c.expected, 1e-9) << c.months;
    }
    EXPECT_FALSE(Iom2005InfantEer(36, 14));
    EXPECT_FALSE(Iom2005InfantEer(-1, 3));
}

// A month of 30.4375 days: 121.75 days are 4 months, 365.25 are 12, 1,065.3125 are 35.
TEST(ChildEnergyTest, CompletedMonthsOfDays)
{
    // Days come in pairs around a month's end, because the count rounds down: 365 / 30.4375 =
    // 11.99 gives 11, and 366 / 30.4375 = 12.02 gives 12.
    const std::pair<int, int> cases[] = {{0, 0},     {30, 0},    {31, 1},     {121, 3},
                                         {122, 4},   {365, 11},  {366, 12},   {1065, 34}, {1066, 35}};
    for (const auto& [days, months] : cases)
        EXPECT_EQ(CompletedMonths(days), months) << days;
}

TEST(ChildEnergyTest, Iom2005EstimatedRequirementByActivityPosition)
{
    struct Case {
        bool female;
        int years;
        double weight;
        double height;
        int activity;
        double expected;
    };
    // Height goes in as centimetres and enters the formula in metres, so 128 becomes 1.28.
    // Activity is a position from 0 to 3 that picks the factor in front of the brackets, with
    // separate factors for boys and girls.
    const Case cases[] = {
        // 88.5 - 61.9*8 + 1.26 (26.7*30 + 903*1.28) + 20
        {false, 8, 30, 128, 2, 2078.9184},
        // 88.5 - 61.9*3 + 1.00 (26.7*14 + 903*0.95) + 20
        {false, 3, 14, 95, 0, 1154.45},
        // 88.5 - 61.9*9 + 1.42 (26.7*28 + 903*1.30) + 25: growth +25 from 9 years
        {false, 9, 28, 130, 3, 2284.93},
        // 135.3 - 30.8*15 + 1.00 (10*50 + 934*1.60) + 25
        {true, 15, 50, 160, 0, 1692.7},
        // the same girl very active: PA 1.56
        {true, 15, 50, 160, 3, 2809.564},
        // 135.3 - 30.8*18 + 1.16 (10*55 + 934*1.63) + 25
        {true, 18, 55, 163, 1, 2009.9072},
    };
    for (const Case& c : cases) {
        const auto eer = Iom2005Eer(c.female, c.years, c.weight, c.height, c.activity);
        ASSERT_TRUE(eer) << c.years;
        EXPECT_NEAR(*eer, c.expected, 1e-6) << c.years << " " << c.activity;
    }
    // Ages 2 and 19 fall just outside the accepted 3 to 18, and activity 4 is one past the last
    // position.
    EXPECT_FALSE(Iom2005Eer(false, 2, 12, 88, 0));
    EXPECT_FALSE(Iom2005Eer(true, 19, 55, 163, 0));
    EXPECT_FALSE(Iom2005Eer(true, 10, 30, 140, 4));
    // These are the two sex and position pairs that no row above uses; with them, all eight
    // factors are covered.
    EXPECT_DOUBLE_EQ(*Iom2005PhysicalActivity(true, 2), 1.31);
    EXPECT_DOUBLE_EQ(*Iom2005PhysicalActivity(false, 1), 1.13);
}

}  // namespace
