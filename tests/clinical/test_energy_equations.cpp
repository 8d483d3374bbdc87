// The published equations of resting energy: values worked by hand from each publication's
// coefficients, at and just inside the edges of the age bands.
#include "energy_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// Values for the Female field, so that the rows below can be read by sex.
constexpr bool M = false;
constexpr bool F = true;

// One person and the energy expected for them: age in years, weight in kg, height in cm. Fat is a
// percentage of body weight and stays empty for the equations that do not use it.
struct EquationCase {
    TEnergyMethod Method;
    bool Female;
    double Age, Weight, Height;
    std::optional<double> Fat;
    double Expected;  // kcal/day, by hand
};

}  // namespace

TEST(EnergyEquations, ValuesWorkedByHandFromThePublishedCoefficients)
{
    // Where the same person appears at two ages of one band, the expected value is the same,
    // because in the banded equations age only chooses the coefficients. Crossing an edge changes
    // them: for a woman of 60 kg, Schofield gives 1375.68 at 29 and 1333.16 at 30. Mifflin-St Jeor
    // and Harris-Benedict use age as a term of the formula instead.
    const EquationCase cases[] = {
        // Mifflin-St Jeor: 10W + 6.25H - 5A + 5 (men), - 161 (women).
        {emMifflinStJeor, F, 30, 60, 160, {}, 1289},       // 600 + 1000 - 150 - 161
        {emMifflinStJeor, M, 30, 60, 160, {}, 1455},       // 600 + 1000 - 150 + 5
        {emMifflinStJeor, M, 18, 80, 180, {}, 1840},       // 800 + 1125 - 90 + 5
        {emMifflinStJeor, F, 90, 50, 150, {}, 826.5},      // 500 + 937.5 - 450 - 161
        // Harris-Benedict (Roza-Shizgal).
        {emHarrisBenedict, M, 30, 70, 175, {}, 1695.667},  // 88.362 + 937.79 + 839.825 - 170.31
        {emHarrisBenedict, F, 30, 60, 160, {}, 1368.193},  // 447.593 + 554.82 + 495.68 - 129.9
        {emHarrisBenedict, F, 18, 55, 165, {}, 1389.408},  // 447.593 + 508.585 + 511.17 - 77.94
        // FAO/OMS/ONU (Schofield), weight only, by age band.
        {emSchofield, F, 25, 55, 160, {}, 1301.59},        // the published check: 814.99 + 486.6
        {emSchofield, F, 18, 55, 160, {}, 1301.59},
        {emSchofield, F, 29, 60, 160, {}, 1375.68},        // 889.08 + 486.6
        {emSchofield, F, 30, 60, 160, {}, 1333.16},        // 487.56 + 845.6
        {emSchofield, F, 59, 60, 160, {}, 1333.16},
        {emSchofield, F, 60, 60, 160, {}, 1203.42},        // 544.92 + 658.5
        {emSchofield, M, 18, 70, 175, {}, 1746.19},        // 1053.99 + 692.2
        {emSchofield, M, 29, 70, 175, {}, 1746.19},
        {emSchofield, M, 30, 70, 175, {}, 1676.14},        // 803.04 + 873.1
        {emSchofield, M, 60, 70, 175, {}, 1407.47},        // 819.77 + 587.7
        // Henry (Oxford 2005), height in metres.
        {emHenry, M, 18, 70, 175, {}, 1668.75},     // 1008 + 547.75 + 113
        {emHenry, M, 29, 70, 175, {}, 1668.75},
        {emHenry, M, 30, 70, 175, {}, 1607.75},            // 798 + 946.75 - 137
        {emHenry, M, 60, 70, 175, {}, 1488.75},            // 798 + 946.75 - 256
        {emHenry, F, 18, 60, 160, {}, 1326},               // 624 + 984 - 282
        {emHenry, F, 30, 60, 160, {}, 1282.4},             // 490.8 + 803.2 - 11.6
        {emHenry, F, 59, 60, 160, {}, 1282.4},
        {emHenry, F, 60, 60, 160, {}, 1195.5},             // 511.2 + 673.6 + 10.7
        // Lean mass from the measured fat: 80 kg at 25 % gives 60 kg lean.
        {emKatchMcArdle, M, 40, 80, 180, 25.0, 1666},      // 370 + 21.6 * 60
        {emKatchMcArdle, F, 18, 60, 160, 30.0, 1277.2},    // 370 + 21.6 * 42
        {emCunningham, M, 40, 80, 180, 25.0, 1820},        // 500 + 22 * 60
        {emCunningham, F, 70, 60, 160, 30.0, 1424},        // 500 + 22 * 42
    };
    for (const EquationCase& c : cases) {
        // A new body for each row, so a fat percentage from one row cannot reach the next. Fields
        // not set here keep the defaults of TBodyData.
        TBodyData body;
        body.Female = c.Female;
        body.Age = c.Age;
        body.Weight = c.Weight;
        body.Height = c.Height;
        body.BodyFat = c.Fat;
        const std::string what = std::string(MethodInfo(c.Method).Name) + (c.Female ? " mujer " : " hombre ") +
                                 std::to_string(c.Age);
        // An empty refusal means that the equation accepts this body; the energy is compared as
        // well, so a row must pass both.
        EXPECT_EQ(EquationRefusal(c.Method, body), "") << what;
        EXPECT_NEAR(EquationEnergy(c.Method, body), c.Expected, 1e-6) << what;
    }
}

TEST(EnergyEquations, AgeBandsAreHalfOpenAndEveryAdultEquationStartsAt18)
{
    struct Case {
        TEnergyMethod Method;
        bool Female;
        double Age;
        double From;  // the band that holds the age; NaN for none
    };
    const double none = std::nan("");
    // A band includes its first age and excludes its last: 29.99 is still in the band from 18,
    // while 30 opens the next. The last band has no edge up to at least 120 years. emDesign has no
    // band even for an adult of 30.
    const Case cases[] = {
        {emSchofield, F, 17, none}, {emSchofield, F, 17.99, none}, {emSchofield, F, 18, 18},
        {emSchofield, F, 29.99, 18}, {emSchofield, F, 30, 30},     {emSchofield, M, 59.99, 30},
        {emSchofield, M, 60, 60},   {emSchofield, M, 120, 60},     {emHenry, M, 30, 30},
        {emHenry, F, 60, 60},       {emMifflinStJeor, F, 17, none}, {emMifflinStJeor, F, 18, 18},
        {emHarrisBenedict, M, 17, none}, {emKatchMcArdle, M, 17, none}, {emCunningham, F, 18, 18},
        {emDesign, F, 30, none},
    };
    for (const Case& c : cases) {
        const TEquationBand* band = FindBand(c.Method, c.Female, c.Age);
        // NaN compares unequal to everything, itself included, so the rows without a band have to
        // be recognised with isnan, not with ==.
        if (std::isnan(c.From)) {
            EXPECT_EQ(band, nullptr) << MethodInfo(c.Method).Name << " " << c.Age;
        } else {
            // ASSERT rather than EXPECT, because the next line reads through the pointer.
            ASSERT_NE(band, nullptr) << MethodInfo(c.Method).Name << " " << c.Age;
            EXPECT_EQ(band->Ages.From, c.From) << MethodInfo(c.Method).Name << " " << c.Age;
        }
    }
}

TEST(EnergyEquations, RefusalsNameTheAgesOrWhatIsMissing)
{
    // AgeDays is left unset, so the refusal words the age from the years alone.
    TBodyData child;
    child.Female = true;
    child.Age = 12;
    child.Weight = 40;
    child.Height = 150;
    EXPECT_EQ(EquationRefusal(emMifflinStJeor, child),
              "Mifflin-St Jeor (1990): la ecuación vale desde los 18 años, y la edad es 12 años. Para esta edad elija "
              "IOM 2005 (EER, 3 a 18 años).");
    // The program's own method accepts the same child of 12, so having no age band is not in
    // itself a reason to refuse.
    EXPECT_EQ(EquationRefusal(emDesign, child), "");

    // Only the age differs from the child. At 40 the age condition is met, which leaves the
    // missing fat percentage as the one reason to refuse.
    TBodyData adult = child;
    adult.Age = 40;
    for (const TEnergyMethod method : {emKatchMcArdle, emCunningham}) {
        EXPECT_EQ(EquationRefusal(method, adult),
                  std::string(MethodInfo(method).Name) +
                      ": falta el porcentaje de grasa corporal medido (por ejemplo por bioimpedancia). Escríbalo en "
                      "«Grasa corporal» o elija otro método.");
        adult.BodyFat = 30;
        EXPECT_EQ(EquationRefusal(method, adult), "");
        // Clears the fat again for the next method in the loop; otherwise its first check would
        // find the value present and get an empty refusal.
        adult.BodyFat.reset();
    }
}

TEST(EnergyEquations, MethodsAreListedInOrderWithStableCodes)
{
    // The names stand in the order of the TEnergyMethod values, since the loop below turns each
    // index into the enum value it expects.
    const char* names[] = {"Factorial sobre peso ideal (programa)", "Mifflin-St Jeor (1990)",
                           "Harris-Benedict (Roza-Shizgal 1984)",   "FAO/OMS/ONU (Schofield)",
                           "Henry (Oxford 2005)",                  "Katch-McArdle",
                           "Cunningham",                           "Schofield (1985)",
                           "IOM 2005 (EER, 3 a 18 años)",          "IOM 2005 (EER, 0 a 35 meses)"};
    // The sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(EnergyMethods().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const TEnergyMethodInfo& info = EnergyMethods()[i];
        EXPECT_EQ(info.Method, static_cast<TEnergyMethod>(i));
        EXPECT_STREQ(info.Name, names[i]);
        // Going from the code back to the method also catches two rows with the same code, as one
        // of them would then come back as the other's method.
        EXPECT_EQ(MethodFromCode(info.Code), info.Method) << info.Code;
    }
    // Literal codes are needed here: the round trip above would still pass if a code were renamed.
    // An unknown or empty code gives no method instead of falling back to a default.
    EXPECT_EQ(MethodFromCode("programa"), emDesign);
    EXPECT_EQ(MethodFromCode("mifflin_st_jeor"), emMifflinStJeor);
    EXPECT_EQ(MethodFromCode(""), std::nullopt);
    EXPECT_EQ(MethodFromCode("desconocido"), std::nullopt);
}

// The children's equations are rows of the method table with their own ages; their refusals name
// those ages.
TEST(EnergyEquations, TheChildrensEquationsAndTheirAges)
{
    // This boy serves the whole test. The energies are worked for his 8 years, and the refusal
    // loop at the end then overwrites only his age.
    TBodyData boy;
    boy.Female = false;
    boy.Age = 8;
    boy.Weight = 30;
    boy.Height = 128;
    // Position 1 is the boys' factor 1.13 in the IOM 2005 figure below; the Schofield value has no
    // activity term.
    boy.Activity = 1;
    EXPECT_EQ(MethodFromCode("fao_schofield_ninos"), emSchofieldChild);
    EXPECT_EQ(MethodFromCode("iom_2005_eer"), emIom2005);
    EXPECT_EQ(MethodFromCode("iom_2005_eer_0_35_meses"), emIom2005Infant);
    EXPECT_NEAR(EquationEnergy(emSchofieldChild, boy), 22.706 * 30 + 504.3, 1e-9);
    // 88.5 - 61.9 x 8 + 1.13 (26.7 x 30 + 903 x 1.28) + 20 = 1824.5292.
    EXPECT_NEAR(EquationEnergy(emIom2005, boy), 1824.5292, 1e-9);
    // IOM 2005's result already contains activity and growth, so it is a total. Schofield's is
    // resting energy, which still has to be multiplied by a PAL.
    EXPECT_TRUE(MethodInfo(emIom2005).GivesTotal);
    EXPECT_FALSE(MethodInfo(emSchofieldChild).GivesTotal);

    EXPECT_TRUE(MethodInfo(emIom2005Infant).GivesTotal);
    // Equality, not a test for one flag: weight must be the only input listed, so adding height or
    // activity would fail here.
    EXPECT_EQ(MethodInfo(emIom2005Infant).Inputs, unsigned{eiWeight});

    // A refusal names the ages, and for a child the method made for the age.
    const struct {
        // The age in years decides the accepted range and the method suggested. The days, when
        // known, let a young child's age be worded in completed months: 800 / 30.4375 = 26.28
        // gives "26 meses", while 1,096 days give "3 años". At 19 no children's method applies, so
        // the text ends with "Elija otro método."
        TEnergyMethod method;
        double years;
        std::optional<int> days;
        std::string refusal;
    } cases[] = {
        {emSchofieldChild, 18, std::nullopt,
         "Schofield (1985): la ecuación vale desde los 3 años y antes de los 18, y la edad es 18 años. "
         "Para esta edad elija IOM 2005 (EER, 3 a 18 años)."},
        {emIom2005, 18, std::nullopt, ""},
        {emIom2005, 19, std::nullopt,
         "IOM 2005 (EER, 3 a 18 años): la ecuación vale desde los 3 años y antes de los 19, y la edad es 19 "
         "años. Elija otro método."},
        {emSchofieldChild, 2, 800,
         "Schofield (1985): la ecuación vale desde los 3 años y antes de los 18, y la edad es 26 meses. "
         "Para esta edad elija IOM 2005 (EER, 0 a 35 meses)."},
        {emIom2005, 0, 31,
         "IOM 2005 (EER, 3 a 18 años): la ecuación vale desde los 3 años y antes de los 19, y la edad es 1 mes. "
         "Para esta edad elija IOM 2005 (EER, 0 a 35 meses)."},
        {emMifflinStJeor, 8, 2950,
         "Mifflin-St Jeor (1990): la ecuación vale desde los 18 años, y la edad es 8 años. Para esta edad elija "
         "IOM 2005 (EER, 3 a 18 años)."},
        {emIom2005Infant, 3, 1096,
         "IOM 2005 (EER, 0 a 35 meses): la ecuación vale para menores de 3 años, y la edad es 3 años. Para esta "
         "edad elija IOM 2005 (EER, 3 a 18 años)."},
        {emIom2005Infant, 2, 1066, ""},
        {emSchofieldChild, 3, 1096, ""},
    };
    for (const auto& c : cases) {
        boy.Age = c.years;
        // Assigned on every pass, nullopt included, so that the days of one row do not stay on for
        // the next.
        boy.AgeDays = c.days;
        EXPECT_EQ(EquationRefusal(c.method, boy), c.refusal) << c.method << " " << c.years;
    }
}

// The faults of the infants' energy: resting energy times an adult PAL gave a newborn boy of
// 3.5 kg 249 kcal/día and a 12-month girl of 8.9 kg at PAL 2.00 976. IOM 2005's EER for 0 to 35
// months: 89 x 3.5 - 100 + 175 = 386.5; 89 x 8.9 - 100 + 22 = 714.1 (12 completed months,
// 366 days). No PAL: the same figure at any activity.
TEST(EnergyEquations, InfantsGetIom2005EerForZeroTo35Months)
{
    TBodyData newborn;
    newborn.Female = false;
    newborn.Age = 0;
    newborn.AgeDays = 0;
    newborn.Weight = 3.5;
    newborn.Height = 50;
    EXPECT_EQ(EquationRefusal(emIom2005Infant, newborn), "");
    EXPECT_NEAR(EquationEnergy(emIom2005Infant, newborn), 386.5, 1e-9);

    TBodyData girl;
    girl.Female = true;
    girl.Age = 1;
    girl.AgeDays = 366;
    girl.Weight = 8.9;
    girl.Height = 74;
    // PAL and activity are set high on purpose: the result must still be 714.1, the figure from
    // weight and months alone.
    girl.Pal = 2.0;
    girl.Activity = 3;
    EXPECT_NEAR(EquationEnergy(emIom2005Infant, girl), 714.1, 1e-9);
    // Without the birth date the whole year counts as 12 completed months.
    girl.AgeDays.reset();
    // Twelve is the last month with the growth term 22; counted as 13 months, the girl would get
    // 712.1.
    EXPECT_NEAR(EquationEnergy(emIom2005Infant, girl), 714.1, 1e-9);

    // The method changes exactly at 3 years and ends at 19, with each lower limit included. At 19
    // there is no value, so a caller has to check before using the result.
    EXPECT_EQ(ChildMethodForAge(0), emIom2005Infant);
    EXPECT_EQ(ChildMethodForAge(2.99), emIom2005Infant);
    EXPECT_EQ(ChildMethodForAge(3), emIom2005);
    EXPECT_EQ(ChildMethodForAge(18.99), emIom2005);
    EXPECT_EQ(ChildMethodForAge(19), std::nullopt);
}
