// The assessment with a chosen method: activity level, goal with its floor, grams that follow the
// goal, the healthy weight range and the classes of the body measures at their cut-offs.
#include "method_assessment.h"
#include "worked_example.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MethodAssessment, TheProgramsMethodKeepsItsChainAndGramsWhenTheWeightIsKept)
{
    const TMethodAssessment a = AssessWithMethod(WorkedExampleWoman(), {55, 15, 20}, {});
    EXPECT_EQ(a.Method, emDesign);
    EXPECT_FALSE(a.HasRestingEnergy);
    EXPECT_NEAR(a.TotalEnergy, 1453.9531, 1e-4);
    EXPECT_NEAR(a.Goal.Energy, 1453.9531, 1e-4);
    EXPECT_FALSE(a.Goal.Floored);
    EXPECT_NEAR(a.Grams.Carbohydrate, 199.9186, 1e-4);
    EXPECT_NEAR(a.Grams.Protein, 54.5232, 1e-4);
    EXPECT_NEAR(a.Grams.Fat, 32.3101, 1e-4);
    EXPECT_NEAR(a.Design.Energy.IdealWeight, 52.2441, 1e-4);
    // BMI 18.5 and 24.9 at 1.60 m: 18.5 * 2.56 and 24.9 * 2.56.
    EXPECT_NEAR(a.HealthyWeight.Low, 47.36, 1e-9);
    EXPECT_NEAR(a.HealthyWeight.High, 63.744, 1e-9);
}

TEST(MethodAssessment, AnEquationTimesThePalGivesTheTotalAndTheGramsFollowIt)
{
    TMethodChoice choice;
    choice.Method = emMifflinStJeor;
    TMethodAssessment a = AssessWithMethod(WorkedExampleWoman(), {55, 15, 20}, choice);
    EXPECT_TRUE(a.HasRestingEnergy);
    EXPECT_NEAR(a.RestingEnergy, 1289, 1e-9);
    EXPECT_DOUBLE_EQ(a.Pal, 1.4);  // "Ligera"
    EXPECT_NEAR(a.TotalEnergy, 1804.6, 1e-9);
    EXPECT_NEAR(a.Grams.Carbohydrate, 248.1325, 1e-9);  // 0.55 * 1804.6 / 4
    EXPECT_NEAR(a.Grams.Protein, 67.6725, 1e-9);        // 0.15 * 1804.6 / 4
    EXPECT_NEAR(a.Grams.Fat, 40.102222, 1e-6);          // 0.20 * 1804.6 / 9

    choice.Pal = 1.75;
    a = AssessWithMethod(WorkedExampleWoman(), {55, 15, 20}, choice);
    EXPECT_NEAR(a.TotalEnergy, 2255.75, 1e-9);

    struct Case {
        TActivityLevel Level;
        double Pal;
    };
    for (const Case& c : {Case{alLigera, 1.40}, Case{alModerada, 1.60}, Case{alActiva, 1.80}, Case{alMuyActiva, 2.00}})
        EXPECT_DOUBLE_EQ(DefaultPal(c.Level), c.Pal);
}

TEST(MethodAssessment, TheGoalNeverGoesBelowTheRestingEnergy)
{
    struct Case {
        TGoal Goal;
        double Adjustment;
        double Energy;
        bool Floored;
        double WeeklyKg;
    };
    // Total 1804.6, floor 1289 (Mifflin-St Jeor for the worked example's woman).
    const Case cases[] = {
        {goMantener, -500, 1804.6, false, 0},
        {goPerder, -500, 1304.6, false, -0.4545454545},     // -500 * 7 / 7700
        {goPerder, -515.6, 1289, false, -0.4687272727},    // exactly at the floor
        {goPerder, -1500, 1289, true, -0.4687272727},      // -515.6 * 7 / 7700
        {goGanar, 300, 2104.6, false, 0.2727272727},
    };
    for (const Case& c : cases) {
        const TGoalEnergy g = GoalEnergy(1804.6, 1289, c.Goal, c.Adjustment);
        EXPECT_NEAR(g.Energy, c.Energy, 1e-9) << c.Adjustment;
        EXPECT_EQ(g.Floored, c.Floored) << c.Adjustment;
        EXPECT_NEAR(g.WeeklyChange, c.WeeklyKg, 1e-9) << c.Adjustment;
    }
    EXPECT_EQ(DefaultAdjustment(goMantener), 0);
    EXPECT_EQ(DefaultAdjustment(goPerder), -500);
    EXPECT_EQ(DefaultAdjustment(goGanar), 300);

    // The program's method floors at its basal value: 1453.9531 - 500 is below 1149.3701.
    TMethodChoice choice;
    choice.Goal = goPerder;
    const TMethodAssessment a = AssessWithMethod(WorkedExampleWoman(), {55, 15, 20}, choice);
    EXPECT_TRUE(a.Goal.Floored);
    EXPECT_NEAR(a.Goal.Energy, 1149.3701, 1e-4);
    EXPECT_NEAR(a.Grams.Carbohydrate, 158.0384, 1e-4);  // 0.55 * 1149.3701 / 4
}

TEST(MethodAssessment, RatiosAndWaistAtTheirCutOffs)
{
    struct RatioCase {
        double Ratio;
        const char* Class;
    };
    for (const RatioCase& c : {RatioCase{0.399, "bajo"}, RatioCase{0.4, "saludable"}, RatioCase{0.499, "saludable"},
                               RatioCase{0.5, "riesgo aumentado"}, RatioCase{0.599, "riesgo aumentado"},
                               RatioCase{0.6, "riesgo alto"}})
        EXPECT_EQ(WaistToHeightClass(c.Ratio), c.Class) << c.Ratio;

    struct SexCase {
        double Value;
        bool Female;
        const char* Class;
    };
    for (const SexCase& c : {SexCase{0.899, false, "normal"}, SexCase{0.90, false, "riesgo aumentado"},
                             SexCase{0.849, true, "normal"}, SexCase{0.85, true, "riesgo aumentado"}})
        EXPECT_EQ(WaistToHipClass(c.Value, c.Female), c.Class) << c.Value;
    for (const SexCase& c :
         {SexCase{94, false, "normal"}, SexCase{94.1, false, "riesgo aumentado"}, SexCase{102, false, "riesgo aumentado"},
          SexCase{102.1, false, "riesgo muy aumentado"}, SexCase{80, true, "normal"},
          SexCase{80.1, true, "riesgo aumentado"}, SexCase{88, true, "riesgo aumentado"},
          SexCase{88.1, true, "riesgo muy aumentado"}})
        EXPECT_EQ(WaistClass(c.Value, c.Female), c.Class) << c.Value;

    // Waist 80 and hip 100 cm at 160 cm and 60 kg with 30 % fat: 0.5, 0.8, 18 kg and 42 kg.
    TBodyMeasures measures;
    measures.Waist = 80;
    measures.Hip = 100;
    measures.BodyFat = 30;
    const TMeasureClasses c = ClassifyMeasures(measures, true, 160, 60, 30);
    ASSERT_TRUE(c.WaistToHeight && c.WaistToHip && c.Waist && c.FatMass && c.LeanMass);
    EXPECT_DOUBLE_EQ(c.WaistToHeight->Value, 0.5);
    EXPECT_EQ(c.WaistToHeight->Class, "riesgo aumentado");
    EXPECT_DOUBLE_EQ(c.WaistToHip->Value, 0.8);
    EXPECT_EQ(c.WaistToHip->Class, "normal");
    EXPECT_EQ(c.Waist->Class, "normal");
    EXPECT_DOUBLE_EQ(*c.FatMass, 18);
    EXPECT_DOUBLE_EQ(*c.LeanMass, 42);

    const TMeasureClasses none = ClassifyMeasures({}, true, 160, 60, 30);
    EXPECT_FALSE(none.WaistToHeight || none.WaistToHip || none.Waist || none.FatMass || none.LeanMass);
    measures.Waist.reset();
    EXPECT_FALSE(ClassifyMeasures(measures, true, 160, 60, 30).WaistToHip);  // a hip alone gives no ratio
}

TEST(MethodAssessment, FieldsOutOfRangeAreNamedWithTheirRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TEnergyMethod Method;
        TGoal Goal;
        std::optional<double> Pal, Adjustment, Waist, Hip, Fat;
        TMethodField Expected;
    };
    const Case cases[] = {
        {emMifflinStJeor, goPerder, 1.0, -1500.0, 30.0, 40.0, 3.0, mfNone},
        {emMifflinStJeor, goGanar, 2.5, 1500.0, 250.0, 250.0, 70.0, mfNone},
        {emMifflinStJeor, goMantener, {}, {}, {}, {}, {}, mfNone},
        {emMifflinStJeor, goMantener, 0.99, {}, {}, {}, {}, mfPal},
        {emMifflinStJeor, goMantener, 2.51, {}, {}, {}, {}, mfPal},
        {emMifflinStJeor, goMantener, nan, {}, {}, {}, {}, mfPal},
        {emDesign, goMantener, 9.0, {}, {}, {}, {}, mfNone},          // the program's method has no PAL
        {emDesign, goPerder, {}, -1501.0, {}, {}, {}, mfAdjustment},
        {emDesign, goMantener, {}, -1501.0, {}, {}, {}, mfNone},      // keeping the weight adjusts nothing
        {emDesign, goGanar, {}, 1501.0, {}, {}, {}, mfAdjustment},
        {emDesign, goMantener, {}, {}, 29.9, {}, {}, mfWaist},
        {emDesign, goMantener, {}, {}, 250.1, 20.0, 1.0, mfWaist},
        {emDesign, goMantener, {}, {}, {}, 39.9, {}, mfHip},
        {emDesign, goMantener, {}, {}, {}, {}, 2.9, mfBodyFat},
        {emDesign, goMantener, {}, {}, {}, {}, 70.1, mfBodyFat},
    };
    for (const Case& c : cases) {
        TMethodChoice choice;
        choice.Method = c.Method;
        choice.Goal = c.Goal;
        choice.Pal = c.Pal;
        choice.Adjustment = c.Adjustment;
        choice.Measures = {c.Waist, c.Hip, c.Fat};
        EXPECT_EQ(CheckMethodChoice(choice), c.Expected) << &c - cases;
    }

    struct MessageCase {
        TMethodField Field;
        const char* Expected;
    };
    const MessageCase messages[] = {
        {mfPal, "PAL: escriba un número de 1,00 a 2,50, por ejemplo 1,60."},
        {mfAdjustment, "Ajuste: escriba un número de -1500 a 1500 kcal/día, por ejemplo -500."},
        {mfWaist, "Cintura: escriba un número de 30 a 250 cm, por ejemplo 84,5."},
        {mfHip, "Cadera: escriba un número de 40 a 250 cm, por ejemplo 98."},
        {mfBodyFat, "Grasa corporal: escriba un número de 3 a 70 %, por ejemplo 28,5."},
        {mfNone, ""},
    };
    for (const MessageCase& m : messages)
        EXPECT_EQ(MethodFieldMessage(m.Field, ","), m.Expected);
}

TEST(MethodAssessment, AMethodOutsideItsAgesOrWithoutTheFatIsRefused)
{
    TAssessmentInput child = WorkedExampleWoman();
    child.Age = 12;
    TMethodChoice choice;
    choice.Method = emHenry;
    EXPECT_EQ(MethodRefusal(child, choice),
              "Henry (Oxford 2005): la ecuación vale desde los 18 años, y la edad es 12 años. Para esta edad elija IOM "
              "2005 (EER, 3 a 18 años).");
    choice.Method = emDesign;
    EXPECT_EQ(MethodRefusal(child, choice), "");
    choice.Method = emCunningham;
    EXPECT_NE(MethodRefusal(WorkedExampleWoman(), choice).find("falta el porcentaje de grasa"), std::string::npos);
    choice.Measures.BodyFat = 30;
    EXPECT_EQ(MethodRefusal(WorkedExampleWoman(), choice), "");
    EXPECT_NEAR(AssessWithMethod(WorkedExampleWoman(), {55, 15, 20}, choice).RestingEnergy, 1424, 1e-9);
}

// A child (birth date known, under 229 months): no adult figure, the healthy weights of
// BMI-for-age, the children's equations with their ages, and the stand-in for a method that
// refuses the child. The 15-year-old girl: born 10/09/2010, seen 10/03/2026, 5,660 days, 185.95
// months; 2007 reference L -1.08416, M 20.47504, S 0.139904 (interpolated by hand); 160 cm, 55 kg.
TEST(MethodAssessment, AChildGetsBmiForAgeHealthyWeightsAndChildrensEquations)
{
    TAssessmentInput girl = WorkedExampleWoman();
    girl.Age = 15;
    girl.Weight = 55;
    girl.Activity = alActiva;
    const TChildMeasure child{5660, TMeasuredPosition::Unknown};

    TMethodChoice choice;
    choice.Method = emIom2005;
    const TMethodAssessment a = AssessWithMethod(girl, {55, 15, 30}, choice, child);
    ASSERT_TRUE(a.Child);
    EXPECT_EQ(a.Child->BmiForAge.Age.Reference, TGrowthReference::Who2007);
    EXPECT_NEAR(a.Design.Bmi, 21.484375, 1e-9);
    EXPECT_NEAR(*a.Child->BmiForAge.Z, 0.3351, 1e-4);
    EXPECT_EQ(a.Design.BmiClass, "normal");
    EXPECT_FALSE(a.Design.EnergyApplies);
    // The weights at 1.60 m for z -2, 0, +1: BMI 16.0359, 20.4750, 23.8297 times 2.56.
    EXPECT_NEAR(a.Child->HealthyLow, 41.0519, 1e-3);
    EXPECT_NEAR(a.Child->HealthyMedian, 52.4161, 1e-3);
    EXPECT_NEAR(a.Child->HealthyHigh, 61.0040, 1e-3);
    // IOM girls, "Activa" is the third PA, 1.31: 135.3 - 30.8 x 15 + 1.31 (10 x 55 + 934 x 1.60) + 25.
    EXPECT_NEAR(a.TotalEnergy, 135.3 - 462 + 1.31 * 2044.4 + 25, 1e-9);
    EXPECT_NEAR(*a.PhysicalActivity, 1.31, 1e-12);
    EXPECT_NEAR(a.Grams.Carbohydrate, 0.55 * 2376.464 / 4, 1e-9);

    EXPECT_FALSE(a.GoalApplies);

    // At 15 her energy is for growing: a goal of losing weight is taken as keeping it.
    choice.Goal = goPerder;
    choice.Adjustment = -1500;
    const TMethodAssessment growing = AssessWithMethod(girl, {55, 15, 30}, choice, child);
    EXPECT_FALSE(growing.GoalApplies);
    EXPECT_NEAR(growing.Goal.Energy, 2376.464, 1e-9);
    EXPECT_EQ(growing.Goal.Adjustment, 0);
    EXPECT_FALSE(growing.Goal.Floored);
    EXPECT_NEAR(growing.Grams.Carbohydrate, 0.55 * 2376.464 / 4, 1e-9);

    // At 18 (6,600 days) losing weight goes no lower than her sedentary requirement (PA 1.00):
    // 135.3 - 30.8 x 18 + 2044.4 + 25 = 1650.3 kcal.
    TAssessmentInput eighteen = girl;
    eighteen.Age = 18;
    const TMethodAssessment lose =
        AssessWithMethod(eighteen, {55, 15, 30}, choice, TChildMeasure{6600, TMeasuredPosition::Unknown});
    EXPECT_TRUE(lose.GoalApplies);
    EXPECT_TRUE(lose.Goal.Floored);
    EXPECT_NEAR(lose.Goal.Energy, 1650.3, 1e-9);

    // Schofield's girls' band 10-18: 13.384 x 55 + 692.6 = 1428.72 kcal at rest.
    choice = {};
    choice.Method = emSchofieldChild;
    EXPECT_NEAR(AssessWithMethod(girl, {55, 15, 30}, choice, child).RestingEnergy, 1428.72, 1e-9);

    // The program's own method and the adult equations refuse her; the stand-in is IOM 2005, and
    // IOM 2005's EER for 0 to 35 months under 3 years.
    choice.Method = emDesign;
    EXPECT_NE(MethodRefusal(girl, choice, child), "");
    EXPECT_EQ(MethodRefusal(girl, choice), "") << "an adult's program method stays";
    EXPECT_EQ(FallbackMethod(girl, child), emIom2005);
    TAssessmentInput toddler = girl;
    toddler.Age = 2;
    EXPECT_EQ(FallbackMethod(toddler, TChildMeasure{800, TMeasuredPosition::Standing}), emIom2005Infant);
    EXPECT_EQ(FallbackMethod(WorkedExampleWoman(), std::nullopt), emDesign);
    TAssessmentInput nineteen = girl;
    nineteen.Age = 19;
    EXPECT_EQ(FallbackMethod(nineteen, TChildMeasure{6950, TMeasuredPosition::Unknown}), emSchofield);
}

// The newborn boy of the infants' fault: 3.5 kg, 50 cm, 0 days. The program's method refuses him
// and names the method for his age; IOM 2005's EER for 0 to 35 months gives 386.5 kcal/día
// (89 x 3.5 - 100 + 175), with no PAL, and a goal takes nothing from it.
TEST(MethodAssessment, ANewbornGetsTheInfantsEnergyRequirement)
{
    TAssessmentInput newborn = WorkedExampleWoman();
    newborn.Female = false;
    newborn.Age = 0;
    newborn.Weight = 3.5;
    newborn.Height = 50;
    const TChildMeasure child{0, TMeasuredPosition::Lying};

    TMethodChoice choice;
    EXPECT_EQ(MethodRefusal(newborn, choice, child),
              "Factorial sobre peso ideal (programa): el peso ideal y la cadena calórica del programa son para "
              "adultos, desde los 19 años; para esta edad elija IOM 2005 (EER, 0 a 35 meses).");
    EXPECT_EQ(FallbackMethod(newborn, child), emIom2005Infant);

    choice.Method = emIom2005Infant;
    choice.Goal = goPerder;
    choice.Adjustment = -500;
    const TMethodAssessment a = AssessWithMethod(newborn, {50, 10, 40}, choice, child);
    EXPECT_TRUE(a.EnergyApplies);
    EXPECT_FALSE(a.HasRestingEnergy);
    EXPECT_FALSE(a.PhysicalActivity);
    EXPECT_NEAR(a.TotalEnergy, 386.5, 1e-9);
    EXPECT_NEAR(a.Goal.Energy, 386.5, 1e-9);
}

// Nothing adult for a child: the girl of 10 with waist 82 and hip 90 at 138 cm keeps her
// measures with no class; waist-to-height is classed from 5 years, the adult waist and
// waist-to-hip from 18.
TEST(MethodAssessment, AChildsWaistHasNoAdultCutOff)
{
    TBodyMeasures measures;
    measures.Waist = 82;
    measures.Hip = 90;
    struct Case {
        int Age;
        double Height;
        const char* WaistToHeight;  // 82 / height
        const char* Waist;
        const char* WaistToHip;     // 82 / 90 = 0.9111
    };
    const char* none = "sin punto de corte para la edad";
    const Case cases[] = {
        {0, 60, none, none, none},                                       // 1.3667
        {4, 102.5, none, none, none},                                    // 0.8
        {5, 164, "riesgo aumentado", none, none},                        // 0.5
        {5, 164.1, "saludable", none, none},                             // 0.4997
        {10, 138, "riesgo aumentado", none, none},                       // 0.5942
        {17, 140, "riesgo aumentado", none, none},                       // 0.5857
        {18, 140, "riesgo aumentado", "riesgo aumentado", "riesgo aumentado"},  // over 80 cm, from 0.85
    };
    for (const Case& c : cases) {
        const TMeasureClasses m = ClassifyMeasures(measures, true, c.Height, 30, c.Age);
        ASSERT_TRUE(m.Waist && m.WaistToHip && m.WaistToHeight) << c.Age;
        EXPECT_EQ(m.WaistToHeight->Class, c.WaistToHeight) << c.Age << " " << c.Height;
        EXPECT_EQ(m.Waist->Class, c.Waist) << c.Age;
        EXPECT_EQ(m.WaistToHip->Class, c.WaistToHip) << c.Age;
        EXPECT_DOUBLE_EQ(m.Waist->Value, 82);
        EXPECT_NEAR(m.WaistToHip->Value, 0.911111, 1e-6);
    }
}

// IOM 2005's acceptable ranges by age in completed years; none under 12 months; the program's
// own for adults.
TEST(MethodAssessment, MacronutrientRangesFollowTheAge)
{
    struct Case {
        int Age;
        int Ranges[6];  // carbohydrate, protein, fat: low and high
    };
    const Case cases[] = {
        {1, {45, 65, 5, 20, 30, 40}},   {3, {45, 65, 5, 20, 30, 40}},   {4, {45, 65, 10, 30, 25, 35}},
        {18, {45, 65, 10, 30, 25, 35}}, {19, {55, 60, 15, 20, 20, 30}}, {70, {55, 60, 15, 20, 20, 30}},
    };
    for (const Case& c : cases) {
        const std::optional<TMacroRanges> r = MacroRangesForAge(c.Age);
        ASSERT_TRUE(r) << c.Age;
        const int got[6] = {r->Carbohydrate.Low, r->Carbohydrate.High, r->Protein.Low,
                            r->Protein.High,     r->Fat.Low,           r->Fat.High};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.Ranges[i]) << c.Age << " " << i;
    }
    EXPECT_FALSE(MacroRangesForAge(0));
}

// The 2-year-old (12 kg, 800 days): IOM 2005's EER 89 x 12 - 100 + 20 = 988 kcal, with
// no goal whatever the box held, and grams of it on the 55/15/30 split. An infant of 6 months
// (7.5 kg, 190 days): 623.5 kcal and no split.
TEST(MethodAssessment, AToddlerHasNoGoalAndAnInfantNoSplit)
{
    TAssessmentInput toddler = WorkedExampleWoman();
    toddler.Age = 2;
    toddler.Weight = 12;
    toddler.Height = 86;
    TMethodChoice choice;
    choice.Method = emIom2005Infant;
    choice.Goal = goGanar;
    choice.Adjustment = 300;
    const TMethodAssessment a =
        AssessWithMethod(toddler, {55, 15, 30}, choice, TChildMeasure{800, TMeasuredPosition::Standing});
    EXPECT_FALSE(a.GoalApplies);
    EXPECT_TRUE(a.SplitApplies);
    EXPECT_NEAR(a.TotalEnergy, 988, 1e-9);
    EXPECT_NEAR(a.Goal.Energy, 988, 1e-9);
    EXPECT_NEAR(a.Goal.WeeklyChange, 0, 1e-12);
    EXPECT_NEAR(a.Grams.Carbohydrate, 135.85, 1e-9);  // 0.55 x 988 / 4
    EXPECT_NEAR(a.Grams.Protein, 37.05, 1e-9);        // 0.15 x 988 / 4
    EXPECT_NEAR(a.Grams.Fat, 32.933333, 1e-6);        // 0.30 x 988 / 9

    TAssessmentInput infant = toddler;
    infant.Age = 0;
    infant.Weight = 7.5;
    infant.Height = 67;
    const TMethodAssessment b =
        AssessWithMethod(infant, {55, 15, 30}, choice, TChildMeasure{190, TMeasuredPosition::Lying});
    EXPECT_FALSE(b.SplitApplies);
    EXPECT_TRUE(b.EnergyApplies);
    EXPECT_NEAR(b.Goal.Energy, 623.5, 1e-9);
    EXPECT_EQ(b.Grams.Carbohydrate, 0);
    EXPECT_EQ(b.Grams.Protein, 0);
    EXPECT_EQ(b.Grams.Fat, 0);
}
