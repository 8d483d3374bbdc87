// The assessment arithmetic, the result format and the text conversions, without a window.
#include "assessment.h"
#include "number_text.h"
#include "worked_example.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Checks the assessment functions with plain values, in the order a result is built.
// CalculateEnergy leads from ideal weight through caloric requirement, basal value and activity to
// thermogenesis, and CalculateMacroGrams turns the last figure into grams. CheckInputs and
// CheckMacroSplit name the first bad field, Assess joins energy, grams and BMI, and the text
// functions format results and read weights. The tests share no state: they start from a fresh
// worked example or from a table of cases, so they can run in any order.
TEST(AssessmentCalculation, WorkedExampleWoman)
{
    const TAssessmentResult r = CalculateEnergy(WorkedExampleWoman());
    EXPECT_NEAR(r.IdealWeight, 52.2441, 1e-4);
    EXPECT_NEAR(r.CaloricRequirement, 1191.1654, 1e-4);
    EXPECT_NEAR(r.BasalValue, 1149.3701, 1e-4);
    EXPECT_NEAR(r.ActivityValue, 1321.7756, 1e-4);
    EXPECT_NEAR(r.Thermogenesis, 1453.9531, 1e-4);
    // The flag selects fat: 1453.9531 * 0.55 / 4 gives 199.9186 g, while 1453.9531 * 0.20 / 9
    // gives 32.3101 g.
    EXPECT_NEAR(CalculateMacroGrams(r.Thermogenesis, 55, false), 199.9186, 1e-4);
    EXPECT_NEAR(CalculateMacroGrams(r.Thermogenesis, 15, false), 54.5232, 1e-4);
    EXPECT_NEAR(CalculateMacroGrams(r.Thermogenesis, 20, true), 32.3101, 1e-4);
    EXPECT_DOUBLE_EQ(CalculateBmi(60, 160), 23.4375);

    EXPECT_EQ(FormatResult(r.IdealWeight, "."), "52.24");
    EXPECT_EQ(FormatResult(r.CaloricRequirement, "."), "1191.17");
    EXPECT_EQ(FormatResult(r.BasalValue, "."), "1149.37");
    EXPECT_EQ(FormatResult(r.ActivityValue, "."), "1321.78");
    EXPECT_EQ(FormatResult(r.Thermogenesis, "."), "1453.95");
}

TEST(AssessmentCalculation, WorkedExampleManHasNoReductionFactor)
{
    TAssessmentInput input = WorkedExampleWoman();
    input.Female = false;
    const TAssessmentResult r = CalculateEnergy(input);
    EXPECT_NEAR(r.IdealWeight, 56.1890, 1e-4);
    EXPECT_NEAR(r.CaloricRequirement, 1348.5354, 1e-4);
    // A man's requirement is exactly 24 times the ideal weight. The woman's above, 1191.1654 /
    // 52.2441, is 22.8 times, that is 24 less 5 %.
    EXPECT_DOUBLE_EQ(r.CaloricRequirement, r.IdealWeight * 24);
    EXPECT_EQ(FormatResult(r.IdealWeight, "."), "56.19");
    EXPECT_EQ(FormatResult(r.CaloricRequirement, "."), "1348.54");
}

TEST(AssessmentCalculation, AgeBracketsAddToTheIdealWeight)
{
    struct Case {
        int Age;
        double Added;
    };
    // Each pair of ages stands on both sides of a step: nothing is added up to 30, 3 kg from 31, 6
    // kg from 40 and 9 kg from 50.
    const Case cases[] = {{1, 0}, {30, 0}, {31, 3}, {39, 3}, {40, 6}, {49, 6}, {50, 9}, {120, 9}};
    TAssessmentInput input = WorkedExampleWoman();
    for (const Case& c : cases) {
        input.Age = c.Age;
        EXPECT_NEAR(CalculateEnergy(input).IdealWeight, 52.244094 + c.Added, 1e-6) << "age " << c.Age;
    }
}

TEST(AssessmentCalculation, BuildAndActivity)
{
    TAssessmentInput input = WorkedExampleWoman();
    // The worked example's own build is the base; the medium build adds nothing to it and the
    // robust one adds 5 kg.
    const double slim = CalculateEnergy(input).IdealWeight;
    input.Build = bdMedia;
    EXPECT_DOUBLE_EQ(CalculateEnergy(input).IdealWeight, slim);
    input.Build = bdRobusta;
    EXPECT_DOUBLE_EQ(CalculateEnergy(input).IdealWeight, slim + 5);

    // The factors are percentages added to the basal value: 50 makes it 1.5 times as large, and
    // thermogenesis then adds 10 % of that sum.
    EXPECT_EQ(ActivityFactor(alLigera), 15);
    EXPECT_EQ(ActivityFactor(alModerada), 25);
    EXPECT_EQ(ActivityFactor(alActiva), 40);
    EXPECT_EQ(ActivityFactor(alMuyActiva), 50);
    // Starts again from the example, because input still holds the robust build.
    input = WorkedExampleWoman();
    input.Activity = alMuyActiva;
    const TAssessmentResult r = CalculateEnergy(input);
    EXPECT_DOUBLE_EQ(r.ActivityValue, r.BasalValue * 1.5);
    EXPECT_DOUBLE_EQ(r.Thermogenesis, r.ActivityValue * 1.1);
}

TEST(AssessmentCalculation, ShortWomanGoesNegative)
{
    TAssessmentInput input = WorkedExampleWoman();
    // CalculateEnergy does not stop at a negative ideal weight but carries the sign through to
    // thermogenesis. Assess is what marks such a result as not applicable.
    input.Height = 100;
    const TAssessmentResult r = CalculateEnergy(input);
    EXPECT_EQ(FormatResult(r.IdealWeight, "."), "-2.09");
    EXPECT_LT(r.Thermogenesis, 0);
}

// Each range at both ends and just past them; the first field out of range wins.
TEST(AssessmentCalculation, CheckInputsReportsTheFirstFieldOutOfRange)
{
    struct Case {
        int Height, Age, Sleep;
        double Weight;
        TInvalidField Expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rows with several bad values fix the order height, age, sleep, weight: {160, 121, 25, 0}
    // reports the age. NaN must fail as well, although it compares false with both limits, so a
    // test for "below 2 or above 400" would let it through. Zero is also what WeightFromText
    // returns for text it cannot read, so unreadable weights end here as ifWeight.
    const Case cases[] = {
        {160, 30, 8, 60, ifNone},      {50, 1, 0, 2, ifNone},         {250, 120, 24, 400, ifNone},
        {49, 30, 8, 60, ifHeight},     {251, 30, 8, 60, ifHeight},    {-1, -1, -1, 0, ifHeight},
        {160, 0, 8, 60, ifAge},        {160, 121, 25, 0, ifAge},      {160, 30, -1, 60, ifSleep},
        {160, 30, 25, 0, ifSleep},     {160, 30, 8, 1.99, ifWeight},  {160, 30, 8, 400.01, ifWeight},
        {160, 30, 8, 0, ifWeight},     {160, 30, 8, nan, ifWeight},
    };
    for (const Case& c : cases) {
        TAssessmentInput input = WorkedExampleWoman();
        input.Height = c.Height;
        input.Age = c.Age;
        input.SleepHours = c.Sleep;
        input.Weight = c.Weight;
        EXPECT_EQ(CheckInputs(input), c.Expected) << c.Height << " " << c.Age << " " << c.Sleep << " " << c.Weight;
    }
}

TEST(AssessmentCalculation, CheckMacroSplitTakesEachPercentageFrom0To100)
{
    struct Case {
        TMacroSplit Split;
        TInvalidField Expected;
    };
    // Only the single percentages are checked, not their sum: 0/0/0 and 100/100/100 both pass.
    // When several are wrong, carbohydrate is reported before protein and protein before fat.
    const Case cases[] = {
        {{55, 15, 20}, ifNone},        {{0, 0, 0}, ifNone},          {{100, 100, 100}, ifNone},
        {{101, 15, 20}, ifCarbohydrate}, {{-1, -1, -1}, ifCarbohydrate}, {{55, -1, 101}, ifProtein},
        {{55, 15, 101}, ifFat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMacroSplit(c.Split), c.Expected)
            << c.Split.Carbohydrate << "/" << c.Split.Protein << "/" << c.Split.Fat;
    // The split used throughout these tests adds up to 90, not 100, and is still valid.
    EXPECT_EQ((TMacroSplit{55, 15, 20}.Total()), 90);
}

TEST(AssessmentCalculation, InvalidFieldMessageNamesTheFieldAndItsRange)
{
    struct Case {
        TInvalidField Field;
        const char* Separator;
        const char* Expected;
    };
    // The separator changes only the weight's example number, 62,5 or 62.5; the other fields take
    // whole numbers. ifNone gives an empty text.
    const Case cases[] = {
        {ifHeight, ",", "Estatura: escriba un número entero de 50 a 250 cm."},
        {ifAge, ",", "Edad: escriba un número entero de 1 a 120 años."},
        {ifSleep, ",", "Sueño: escriba un número entero de 0 a 24 horas."},
        {ifWeight, ",", "Peso actual: escriba un número de 2 a 400 kg, por ejemplo 62,5."},
        {ifWeight, ".", "Peso actual: escriba un número de 2 a 400 kg, por ejemplo 62.5."},
        {ifCarbohydrate, ",", "Hidratos de Carbono: escriba un número entero de 0 a 100 %."},
        {ifProtein, ",", "Proteinas: escriba un número entero de 0 a 100 %."},
        {ifFat, ",", "Grasas: escriba un número entero de 0 a 100 %."},
        {ifNone, ",", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvalidFieldMessage(c.Field, c.Separator), c.Expected);
}

// Below about 103 cm the ideal weight goes negative: the assessment says the chain does not apply
// rather than carrying negative calories into the grams.
TEST(AssessmentCalculation, AssessGivesNoCaloriesWhereTheIdealWeightIsNotPositive)
{
    TAssessmentInput input = WorkedExampleWoman();
    TAssessment a = Assess(input, {55, 15, 20});
    EXPECT_TRUE(a.EnergyApplies);
    EXPECT_NEAR(a.Grams.Carbohydrate, 199.9186, 1e-4);
    EXPECT_NEAR(a.Grams.Protein, 54.5232, 1e-4);
    EXPECT_NEAR(a.Grams.Fat, 32.3101, 1e-4);
    EXPECT_EQ(a.BmiClass, "Peso normal");

    struct Case {
        int Height, Age;
        bool Female;
        bool Applies;
    };
    // The limit depends on more than height. A woman of 30 gains about 0.9055 kg of ideal weight
    // per cm, so 102 cm gives about -0.28 kg and 103 cm about 0.63 kg. At 50 years the added 9 kg
    // lift 100 cm from -2.09 to 6.91 kg, so the energy applies again.
    const Case cases[] = {{103, 30, true, true}, {102, 30, true, false}, {50, 30, true, false},
                          {106, 30, false, true}, {105, 30, false, false}, {100, 50, true, true}};
    for (const Case& c : cases) {
        input.Height = c.Height;
        input.Age = c.Age;
        input.Female = c.Female;
        a = Assess(input, {55, 15, 20});
        EXPECT_EQ(a.EnergyApplies, c.Applies) << c.Height << " cm, " << c.Age << " years";
        EXPECT_EQ(a.EnergyApplies, a.Energy.IdealWeight > 0);
        // Where the energy does not apply the grams must not turn negative, even though
        // Energy.IdealWeight keeps its negative value.
        EXPECT_GE(a.Grams.Carbohydrate, 0);
        EXPECT_GE(a.Grams.Fat, 0);
    }
    // Here a still holds the last case, 100 cm, with the example's 60 kg: 60 / 10000 * 10000 = 60.
    EXPECT_NEAR(a.Bmi, 60, 1e-9);
}

// From 19 years the adult classes apply (WHO's reference for children ends there, where its +1 SD
// meets BMI 25); under 19 the BMI is read by age (bmi_for_age.h).
TEST(AssessmentCalculation, BmiClassBoundsAndTheAge19Rule)
{
    struct Case {
        double Bmi;
        int Age;
        const char* Expected;
    };
    // Each bound belongs to the class above it: 18.5 is normal, 25 is overweight and 30 is
    // obesity. At 18 and under the BMI does not matter, and the text refers to the tables instead.
    const Case cases[] = {
        {18.49, 21, "Bajo peso"}, {18.5, 21, "Peso normal"}, {24.99, 40, "Peso normal"},
        {25, 21, "Sobrepeso"},    {29.99, 21, "Sobrepeso"},  {30, 21, "Obesidad"},
        {45, 80, "Obesidad"},     {23.44, 20, "Peso normal"}, {40, 20, "Obesidad"},
        {24.99, 19, "Peso normal"}, {25, 19, "Sobrepeso"}, {23.44, 18, "ver tablas OMS"},
        {10, 1, "ver tablas OMS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BmiClassText(c.Bmi, c.Age), c.Expected) << c.Bmi << " at " << c.Age;
}

TEST(AssessmentCalculation, BmiUsesFractionalWeightsAndNeverOverflows)
{
    EXPECT_DOUBLE_EQ(CalculateBmi(70.5, 160), 70.5 / 25600 * 10000);
    // The square of these heights does not fit in 32 bits.
    for (const int height : {46341, 100000, std::numeric_limits<int>::max()}) {
        const double bmi = CalculateBmi(70, height);
        EXPECT_GT(bmi, 0) << height;
        // The results run from about 3e-4 down to 1.5e-13, where neighbouring doubles lie further
        // apart than 1e-30. The tolerance therefore asks for equality to the last bit, and even a
        // reordered formula could fail.
        EXPECT_NEAR(bmi, 70.0 / (double(height) * height) * 10000, 1e-30) << height;
    }
}

TEST(AssessmentCalculation, MacroGramsUseFourAndNineKilocaloriesPerGram)
{
    EXPECT_DOUBLE_EQ(CalculateMacroGrams(2000, 50, false), 250);
    EXPECT_DOUBLE_EQ(CalculateMacroGrams(1800, 30, true), 60);
    EXPECT_EQ(CalculateMacroGrams(0, 55, false), 0);
    EXPECT_EQ(CalculateMacroGrams(2000, 0, true), 0);
}

TEST(AssessmentCalculation, FormatResultFollowsThePattern)
{
    struct Case {
        double Value;
        const char* Expected;
    };
    // At most two decimals are kept, zeros at the end are dropped, and so is the zero before the
    // separator. A value that rounds to zero gives an empty text, without a minus sign for -0.004.
    const Case cases[] = {
        {1234.567, "1234.57"}, {72.5, "72.5"}, {72, "72"}, {72.004, "72"}, {100, "100"},
        {0.5, ".5"}, {0.05, ".05"}, {0.999, "1"}, {0, ""}, {0.004, ""}, {-2.09, "-2.09"},
        {-0.5, "-.5"}, {-0.004, ""},
        // True halves go away from zero; decimals that are really just below a half go down.
        {0.125, ".13"}, {-0.125, "-.13"}, {2.675, "2.67"}, {1.005, "1"},
        {0.995, ".99"}, {123456789012345.67, "123456789012345.67"}, {1e17, "100000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatResult(c.Value, "."), c.Expected) << c.Value;
}

TEST(AssessmentCalculation, FormatResultUsesTheGivenSeparatorAndSurvivesHugeValues)
{
    EXPECT_EQ(FormatResult(52.2441, ","), "52,24");
    EXPECT_EQ(FormatResult(-0.5, ","), "-,5");
    EXPECT_EQ(FormatResult(72, ","), "72");
    // Only some text is asked for here, not its exact form; the point is that huge and infinite
    // values are handled without failing.
    for (const double huge : {1e18, -3.5e200, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(FormatResult(huge, ".").empty()) << huge;
}

// Every figure shown is rounded once, halves away from zero as the decimal figure reads, whatever
// the nearest double (2.675 and 1.005 lie just under their halves in binary).
TEST(AssessmentCalculation, FiguresShownRoundHalvesAwayFromZero)
{
    // Unlike FormatResult, which turns 2.675 into 2.67, RoundedForDisplay gives 2.68, so the two
    // are not interchangeable. The 18.449 row shows why rounding happens once: going through 18.45
    // would end at 18.5 instead of 18.4.
    const struct {
        double Value;
        int Decimals;
        double Shown;
    } cases[] = {
        {0.125, 2, 0.13},   {2.675, 2, 2.68},   {1.005, 2, 1.01},    {-2.675, 2, -2.68}, {1336.5, 0, 1337},
        {-0.5, 0, -1},      {1839.6, 0, 1840},  {18.45, 1, 18.5},    {18.449, 1, 18.4},  {2.665, 2, 2.67},
        {0.00499, 2, 0},    {-0.004, 2, 0},     {1e300, 2, 1e300},   {24.94999, 1, 24.9},
    };
    for (const auto& c : cases) {
        const double shown = RoundedForDisplay(c.Value, c.Decimals);
        EXPECT_DOUBLE_EQ(shown, c.Shown) << c.Value << " to " << c.Decimals;
        // EXPECT_DOUBLE_EQ treats -0 and 0 as equal, so the sign of a zero needs its own check.
        EXPECT_FALSE(std::signbit(shown) && shown == 0) << c.Value << " shows as -0";
    }
    EXPECT_TRUE(std::isnan(RoundedForDisplay(std::nan(""), 1)));
}

TEST(AssessmentCalculation, WeightTextUsesThePointWhateverTheLocale)
{
    struct Case {
        std::string Text;
        double Expected;
    };
    // Only digits with at most one point count as a weight. Signs, spaces, exponents and the comma
    // make the whole text 0 rather than a partly read number: "7a" is not 7. Callers must pass the
    // form with the point.
    const Case cases[] = {
        {"70", 70}, {"70.5", 70.5}, {"70.", 70}, {".5", 0.5}, {"0", 0}, {"007.25", 7.25},
        {"", 0},    {".", 0},       {"1.2.3", 0}, {"70,5", 0}, {"-70", 0}, {"7a", 0}, {" 70", 0},
        {"1e3", 0}, {std::string(400, '9'), 0},  // beyond the double range: no weight
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WeightFromText(c.Text), c.Expected) << '"' << c.Text << '"';
}
