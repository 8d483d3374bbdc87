// The meal plan's arithmetic: the day's exchanges group by group, the adecuación, the meals'
// shares by largest remainder, and the worked example's patient with the shipped table.
#include "meal_plan.h"
#include "method_assessment.h"
#include "worked_example.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Round values, so every plan below can be worked with pencil and paper:
// carbohydrate, protein, fat (g) and energy (kcal = 4 C + 4 P + 9 F) of one exchange.
const TGroupValues kRoundGroups = {{
    {10, 7, 5, 113},  // lácteos
    {10, 2, 0, 48},   // farináceos
    {10, 0, 0, 40},   // frutas
    {10, 2, 0, 48},   // verduras
    {0, 10, 5, 85},   // proteicos
    {0, 0, 10, 90},   // grasas
}};

constexpr std::size_t L = std::size_t(TExchangeGroup::Lacteos), Fa = std::size_t(TExchangeGroup::Farinaceos),
                      Fr = std::size_t(TExchangeGroup::Frutas), V = std::size_t(TExchangeGroup::Verduras),
                      P = std::size_t(TExchangeGroup::Proteicos), G = std::size_t(TExchangeGroup::Grasas);

}  // namespace

TEST(MealPlan, TheGroupsFollowInTheOrderDietitiansWork)
{
    struct Case {
        const char* What;
        TPlanTargets Targets;
        TGroupExchanges Exchanges;
        TExchangeValues Totals;
        std::vector<std::string> Exceeded;
    };
    const Case cases[] = {
        // 2 lácteos, 3 frutas, 2 verduras bring 70 g C, 18 g P, 10 g F. Farináceos: 180 / 10 = 18
        // (36 g P). Proteicos: (100 - 54) / 10 = 4.6 -> 4.5 (22.5 g F). Grasas: (66.67 - 32.5) / 10
        // = 3.42 -> 3.5. Energy 226 + 864 + 120 + 96 + 382.5 + 315 = 2003.5 kcal.
        {"2000 kcal at 50/20/30", {2000, 250, 100, 600.0 / 9}, {2, 18, 3, 2, 4.5, 3.5}, {250, 99, 67.5, 2003.5}, {}},
        // 80 g C left: 8 farináceos (16 g P); 40 g P left: 4 proteicos (20 g F); 20 g F left: 2 grasas.
        {"a target met exactly", {1346, 150, 74, 50}, {2, 8, 3, 2, 4, 2}, {150, 74, 50, 1346}, {}},
        // The fixed groups' 70 g C pass 60 g: no farináceos. 56 g P left: 5.5 proteicos (27.5 g F);
        // 12.5 g F left: 1.25 -> 1.5 grasas. 226 + 120 + 96 + 467.5 + 135 = 1044.5 kcal.
        {"fixed groups over the carbohydrate", {1346, 60, 74, 50}, {2, 0, 3, 2, 5.5, 1.5}, {70, 73, 52.5, 1044.5},
         {"Los lácteos, las frutas y las verduras ya aportan 70 g de hidratos de carbono, más que los 60 g del "
          "objetivo: el plan no lleva farináceos."}},
        // 18 farináceos bring the protein to 54 g, past 20 g: no proteicos. 56.67 g F left: 5.5 grasas.
        {"carbohydrate groups over the protein", {2000, 250, 20, 600.0 / 9}, {2, 18, 3, 2, 0, 5.5},
         {250, 54, 65, 1801},
         {"Los lácteos, las frutas, las verduras y los farináceos ya aportan 54 g de proteínas, más que los 20 g "
          "del objetivo: el plan no lleva proteicos."}},
        // 150 g C -> 8 farináceos, 74 g P -> 4 proteicos whose 20 g of fat with the lácteos' 10 pass
        // 25,5 g: no grasas.
        {"other groups over the fat", {1346, 150, 74, 25.5}, {2, 8, 3, 2, 4, 0}, {150, 74, 30, 1166},
         {"Los demás grupos ya aportan 30 g de grasas, más que los 25,5 g del objetivo: el plan no lleva grasas."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(CheckPlanInput(c.Targets, {}, kRoundGroups), "");
        const TDayPlan plan = PlanDay(c.Targets, {2, 3, 2}, kRoundGroups);
        for (std::size_t g = 0; g < c.Exchanges.size(); ++g)
            EXPECT_EQ(plan.Exchanges[g], c.Exchanges[g]) << ExchangeGroupName(TExchangeGroup(g));
        EXPECT_NEAR(plan.Totals.Carbohydrate, c.Totals.Carbohydrate, 1e-9);
        EXPECT_NEAR(plan.Totals.Protein, c.Totals.Protein, 1e-9);
        EXPECT_NEAR(plan.Totals.Fat, c.Totals.Fat, 1e-9);
        EXPECT_NEAR(plan.Totals.Energy, c.Totals.Energy, 1e-9);
        EXPECT_EQ(plan.Exceeded, c.Exceeded);
    }
}

TEST(MealPlan, EachGroupIsRoundedToHalfAnExchange)
{
    struct Case {
        double Carbohydrate;  // g; the fixed groups bring 70
        double Farinaceos;
    };
    const Case cases[] = {
        {97.4, 2.5},  // 2.74
        {97.5, 3},    // 2.75: a half rounds up
        {92.4, 2},    // 2.24
        {92.5, 2.5},  // 2.25
        {70.0, 0},    // nothing left, nothing exceeded
        {72.4, 0},    // 0.24
        {72.5, 0.5},  // 0.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Carbohydrate);
        const TDayPlan plan = PlanDay({1000, c.Carbohydrate, 100, 50}, {2, 3, 2}, kRoundGroups);
        EXPECT_EQ(plan.Exchanges[Fa], c.Farinaceos);
        EXPECT_TRUE(plan.Exceeded.empty());
    }
    EXPECT_EQ(RoundedToHalf(0.75), 1);
    EXPECT_EQ(RoundedToHalf(0.7499), 0.5);
}

TEST(MealPlan, TheAdecuacionIsMarkedOutsideNinetyToOneHundredAndTenPercent)
{
    struct Case {
        double Plan, Target;
        bool HasPercent;
        double Percent;
        bool Outside;
    };
    const Case cases[] = {
        {90, 100, true, 90, false},      {89.94, 100, true, 89.94, true}, {110.04, 100, true, 110.04, false},
        {110.05, 100, true, 110.05, true}, {2003.5, 2000, true, 100.175, false}, {5, 0, false, 0, true},
        {0, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Plan << " of " << c.Target);
        const TPlanAdequacy a = PlanAdequacy({c.Plan, c.Plan, c.Plan, c.Plan}, {c.Target, c.Target, c.Target, c.Target});
        for (const TAdequacy* one : {&a.Energy, &a.Carbohydrate, &a.Protein, &a.Fat}) {
            EXPECT_EQ(one->Percent.has_value(), c.HasPercent);
            if (c.HasPercent) {
                EXPECT_NEAR(*one->Percent, c.Percent, 1e-9);
            }
            EXPECT_EQ(one->Outside, c.Outside);
        }
    }
    // The 2000 kcal day above: 100.175, 100, 99 and 101.25 %.
    const TDayPlan plan = PlanDay({2000, 250, 100, 600.0 / 9}, {2, 3, 2}, kRoundGroups);
    EXPECT_NEAR(*plan.Adequacy.Energy.Percent, 100.175, 1e-9);
    EXPECT_NEAR(*plan.Adequacy.Carbohydrate.Percent, 100, 1e-9);
    EXPECT_NEAR(*plan.Adequacy.Protein.Percent, 99, 1e-9);
    EXPECT_NEAR(*plan.Adequacy.Fat.Percent, 101.25, 1e-9);
}

TEST(MealPlan, InputsThatCannotMakeAPlanAreSaid)
{
    TGroupValues noCarbohydrate = kRoundGroups;
    noCarbohydrate[Fa].Carbohydrate = 0;
    TGroupValues noFat = kRoundGroups;
    noFat[G].Fat = 0;
    struct Case {
        const char* What;
        TPlanTargets Targets;
        TFixedExchanges Fixed;
        TGroupValues Groups;
        const char* Message;
    };
    const Case cases[] = {
        {"the defaults", {1346, 150, 74, 50}, {}, kRoundGroups, ""},
        {"halves and the ends", {1346, 150, 74, 50}, {0, 20, 0.5}, kRoundGroups, ""},
        {"no energy", {0, 150, 74, 50}, {}, kRoundGroups,
         "El plan necesita la energía del día: calcule antes la valoración."},
        {"negative grams", {1346, 150, -1, 50}, {}, kRoundGroups,
         "El plan necesita los gramos de hidratos de carbono, proteínas y grasas del reparto."},
        {"a third of an exchange", {1346, 150, 74, 50}, {2.3, 3, 2}, kRoundGroups,
         "Los intercambios de lácteos han de ir de 0 a 20 en medios (0, 0,5, 1, 1,5…)."},
        {"too many fruits", {1346, 150, 74, 50}, {2, 20.5, 2}, kRoundGroups,
         "Los intercambios de frutas han de ir de 0 a 20 en medios (0, 0,5, 1, 1,5…)."},
        {"negative vegetables", {1346, 150, 74, 50}, {2, 3, -1}, kRoundGroups,
         "Los intercambios de verduras han de ir de 0 a 20 en medios (0, 0,5, 1, 1,5…)."},
        {"farináceos without carbohydrate", {1346, 150, 74, 50}, {}, noCarbohydrate,
         "La tabla no da hidratos de carbono a los farináceos: no sirve para planificar."},
        {"grasas without fat", {1346, 150, 74, 50}, {}, noFat,
         "La tabla no da grasas al grupo de las grasas: no sirve para planificar."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(CheckPlanInput(c.Targets, c.Fixed, c.Groups), c.Message);
    }
}

TEST(MealPlan, MealSharesMustTotalOneHundred)
{
    struct Case {
        TMealShares Shares;
        const char* Message;
    };
    const Case cases[] = {
        {{20, 10, 35, 10, 25}, ""},
        {{0, 0, 100, 0, 0}, ""},
        {{20, 10, 35, 10, 20}, "Los porcentajes de las comidas suman 95 %; han de sumar 100 %."},
        {{20, 10, 35, 10, 30}, "Los porcentajes de las comidas suman 105 %; han de sumar 100 %."},
        {{-5, 15, 35, 30, 25}, "El porcentaje de Desayuno ha de ir de 0 a 100 %."},
        {{0, 0, 0, 0, 0}, "Los porcentajes de las comidas suman 0 %; han de sumar 100 %."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMealShares(c.Shares), c.Message);
    EXPECT_EQ(MealName(TMeal::MediaManana), "Media mañana");
}

TEST(MealPlan, AGroupsExchangesAreSharedAmongTheMealsInHalvesByLargestRemainder)
{
    struct Case {
        const char* What;
        double Day;
        TMealShares Shares;
        std::array<double, kMealCount> Meals;
    };
    const Case cases[] = {
        // 80 halves: 12, 8, 28, 12, 20.
        {"40 over 15/10/35/15/25", 40, {15, 10, 35, 15, 25}, {6, 4, 14, 6, 10}},
        // 6 halves: quotas 1.2, 0.6, 2.1, 0.6, 1.5 -> 1, 0, 2, 0, 1 and two left, to the remainders
        // of 0.6: media mañana and merienda share alike, the earlier meal first.
        {"3 by default", 3, kDefaultMealShares, {0.5, 0.5, 1, 0.5, 0.5}},
        // 4 halves: 0.8, 0.4, 1.4, 0.4, 1.0 -> 0, 0, 1, 0, 1; desayuno's 0.8, then of the three
        // 0.4s the comida's larger share.
        {"2 by default", 2, kDefaultMealShares, {0.5, 0, 1, 0, 0.5}},
        // 11 halves: 2.2, 1.1, 3.85, 1.1, 2.75 -> 2, 1, 3, 1, 2; comida and cena take the two left.
        {"5.5 by default", 5.5, kDefaultMealShares, {1, 0.5, 2, 0.5, 1.5}},
        // 1 half: the largest quota, comida's 0.35.
        {"half an exchange", 0.5, kDefaultMealShares, {0, 0, 0.5, 0, 0}},
        {"none", 0, kDefaultMealShares, {0, 0, 0, 0, 0}},
        // 3 halves: 1.02, 0.99, 0.99 -> 1, 0, 0; the two 0.99s alike, both take one.
        {"thirds", 1.5, {34, 33, 33, 0, 0}, {0.5, 0.5, 0.5, 0, 0}},
        {"two meals", 7, {0, 0, 50, 0, 50}, {0, 0, 3.5, 0, 3.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto meals = ShareAmongMeals(c.Day, c.Shares);
        EXPECT_EQ(meals, c.Meals);
        EXPECT_EQ(std::accumulate(meals.begin(), meals.end(), 0.0), c.Day);
    }
}

TEST(MealPlan, TheGridsMealsAddUpToTheDayAndFollowAnEditedCell)
{
    const TDayPlan plan = PlanDay({2000, 250, 100, 600.0 / 9}, {2, 3, 2}, kRoundGroups);
    TMealGrid grid = MealGrid(plan.Exchanges, kDefaultMealShares);
    // Worked as in the table above: 36 halves of farináceos give 7.2, 3.6, 12.6, 3.6, 9 -> 7, 3,
    // 12, 3, 9 and two left to the 0.6s: comida (larger share), then media mañana (earlier).
    // 9 halves of proteicos: 1.8, 0.9, 3.15, 0.9, 2.25 -> 1, 0, 3, 0, 2, then media mañana,
    // merienda and desayuno. 7 halves of grasas: 1.4, 0.7, 2.45, 0.7, 1.75 -> cena, media
    // mañana, merienda take the three left.
    const std::array<std::array<double, kMealCount>, kExchangeGroupCount> expected = {{
        {0.5, 0, 1, 0, 0.5},        // lácteos
        {3.5, 2, 6.5, 1.5, 4.5},    // farináceos
        {0.5, 0.5, 1, 0.5, 0.5},    // frutas
        {0.5, 0, 1, 0, 0.5},        // verduras
        {1, 0.5, 1.5, 0.5, 1},      // proteicos
        {0.5, 0.5, 1, 0.5, 1},      // grasas
    }};
    EXPECT_EQ(grid.Cells, expected);
    EXPECT_EQ(GridDayExchanges(grid), plan.Exchanges);

    // Breakfast: 0.5 L, 3.5 Fa, 0.5 Fr, 0.5 V, 1 P, 0.5 G.
    const TExchangeValues breakfast = MealTotals(grid, TMeal::Desayuno, kRoundGroups);
    EXPECT_DOUBLE_EQ(breakfast.Carbohydrate, 50);   // 5 + 35 + 5 + 5
    EXPECT_DOUBLE_EQ(breakfast.Protein, 21.5);      // 3.5 + 7 + 1 + 10
    EXPECT_DOUBLE_EQ(breakfast.Fat, 12.5);          // 2.5 + 5 + 5
    EXPECT_DOUBLE_EQ(breakfast.Energy, 398.5);      // 56.5 + 168 + 20 + 24 + 85 + 45

    // An edited cell: a lácteo more at merienda makes three a day and 113 kcal more.
    grid.At(TExchangeGroup::Lacteos, TMeal::Merienda) = 1;
    const TGroupExchanges day = GridDayExchanges(grid);
    EXPECT_EQ(day[L], 3);
    EXPECT_NEAR(PlanTotals(day, kRoundGroups).Energy, 2116.5, 1e-9);
}

// The worked example's woman (160 cm, 30 years, 60 kg) by Mifflin-St Jeor with a goal to lose
// weight and the split 55/15/30: 1289 x 1.40 - 500 = 1304.6 kcal, 179.3825 g C, 48.9225 g P and
// 43.4867 g F. With the shipped table's means (sums of its columns over its foods: farináceos
// 170.2 / 17 g C, proteicos 199.9 / 20 g P, grasas 100.2 / 10 g F, ...), worked with fractions:
// 109.55 g C left -> 10.94 -> 11 farináceos; 3.17 g P left -> 0.32 -> 0.5 proteicos; 28.20 g F
// left -> 2.81 -> 3 grasas.
TEST(MealPlan, TheWorkedExamplesPlanIsWithinNinetyToOneHundredAndTenPercent)
{
    TMethodChoice choice;
    choice.Method = emMifflinStJeor;
    choice.Goal = goPerder;
    const TMethodAssessment a = AssessWithMethod(WorkedExampleWoman(), {55, 15, 30}, choice);
    ASSERT_NEAR(a.Goal.Energy, 1304.6, 1e-9);
    ASSERT_NEAR(a.Grams.Carbohydrate, 179.3825, 1e-9);
    ASSERT_NEAR(a.Grams.Protein, 48.9225, 1e-9);
    ASSERT_NEAR(a.Grams.Fat, 43.486667, 1e-6);

    const TPlanTargets targets{1304.6, 179.3825, 48.9225, 0.30 * 1304.6 / 9};
    const TGroupValues& groups = DefaultExchangeTable().GroupValues;
    ASSERT_EQ(CheckPlanInput(targets, {}, groups), "");
    const TDayPlan plan = PlanDay(targets, {}, groups);
    const TGroupExchanges expected = {2, 11, 3, 2, 0.5, 3};
    EXPECT_EQ(plan.Exchanges, expected);
    EXPECT_TRUE(plan.Exceeded.empty());
    EXPECT_NEAR(plan.Totals.Carbohydrate, 182.14250700280112, 1e-9);
    EXPECT_NEAR(plan.Totals.Protein, 53.47820028011204, 1e-9);
    EXPECT_NEAR(plan.Totals.Fat, 45.34337535014006, 1e-9);
    EXPECT_NEAR(plan.Totals.Energy, 1413.843487394958, 1e-9);
    // 108.37, 101.54, 109.31 and 104.27 %.
    EXPECT_NEAR(*plan.Adequacy.Energy.Percent, 108.37371511535781, 1e-9);
    EXPECT_NEAR(*plan.Adequacy.Carbohydrate.Percent, 101.53861552983213, 1e-9);
    EXPECT_NEAR(*plan.Adequacy.Protein.Percent, 109.31207579357564, 1e-9);
    EXPECT_NEAR(*plan.Adequacy.Fat.Percent, 104.26960451511587, 1e-9);
    for (const TAdequacy* one : {&plan.Adequacy.Energy, &plan.Adequacy.Carbohydrate, &plan.Adequacy.Protein,
                                 &plan.Adequacy.Fat})
        EXPECT_FALSE(one->Outside);

    const TMealGrid grid = MealGrid(plan.Exchanges, kDefaultMealShares);
    EXPECT_EQ(GridDayExchanges(grid), plan.Exchanges);
    // 22 halves of farináceos: 4.4, 2.2, 7.7, 2.2, 5.5 -> 4, 2, 7, 2, 5 and two left to comida's
    // 0.7 and cena's 0.5.
    const std::array<double, kMealCount> farinaceos = {2, 1, 4, 1, 3};
    EXPECT_EQ(grid.Cells[Fa], farinaceos);
}
