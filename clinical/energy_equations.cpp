#include "energy_equations.h"

#include "child_energy.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr bool kMan = false;
constexpr bool kWoman = true;
constexpr TAgeBand kAdult{18, kNoUpperAge};

// Row of the band table: sex, ages, then {Constant, PerKg, PerHeight, PerYear, PerLeanKg}.
constexpr auto kBands = std::to_array<TEquationBand>({
    // Mifflin MD, St Jeor ST, et al. A new predictive equation for resting energy expenditure in
    // healthy individuals. Am J Clin Nutr 1990;51:241-7. W kg, H cm, A years.
    {emMifflinStJeor, kMan, kAdult, {5, 10, 6.25, -5, 0}},
    {emMifflinStJeor, kWoman, kAdult, {-161, 10, 6.25, -5, 0}},

    // Harris-Benedict revised by Roza AM, Shizgal HM. The Harris Benedict equation reevaluated:
    // resting energy requirements and the body cell mass. Am J Clin Nutr 1984;40:168-82.
    {emHarrisBenedict, kMan, kAdult, {88.362, 13.397, 4.799, -5.677, 0}},
    {emHarrisBenedict, kWoman, kAdult, {447.593, 9.247, 3.098, -4.330, 0}},

    // FAO/WHO/UNU, Human energy requirements (Food and Nutrition Technical Report Series 1, Rome
    // 2004), table 5.2, from Schofield WN, Hum Nutr Clin Nutr 1985;39 Suppl 1:5-41. Weight only.
    {emSchofield, kMan, {18, 30}, {692.2, 15.057, 0, 0, 0}},
    {emSchofield, kMan, {30, 60}, {873.1, 11.472, 0, 0, 0}},
    {emSchofield, kMan, {60, kNoUpperAge}, {587.7, 11.711, 0, 0, 0}},
    {emSchofield, kWoman, {18, 30}, {486.6, 14.818, 0, 0, 0}},
    {emSchofield, kWoman, {30, 60}, {845.6, 8.126, 0, 0, 0}},
    {emSchofield, kWoman, {60, kNoUpperAge}, {658.5, 9.082, 0, 0, 0}},

    // Henry CJK. Basal metabolic rate studies in humans: measurement and development of new
    // equations (Oxford equations). Public Health Nutr 2005;8(7A):1133-52. W kg, H in metres.
    {emHenry, kMan, {18, 30}, {113, 14.4, 313, 0, 0}},
    {emHenry, kMan, {30, 60}, {-137, 11.4, 541, 0, 0}},
    {emHenry, kMan, {60, kNoUpperAge}, {-256, 11.4, 541, 0, 0}},
    {emHenry, kWoman, {18, 30}, {-282, 10.4, 615, 0, 0}},
    {emHenry, kWoman, {30, 60}, {-11.6, 8.18, 502, 0, 0}},
    {emHenry, kWoman, {60, kNoUpperAge}, {10.7, 8.52, 421, 0, 0}},

    // Katch-McArdle: McArdle WD, Katch FI, Katch VL. Exercise Physiology: Energy, Nutrition and
    // Human Performance. Lean mass from a measured body-fat percentage; the same for both sexes.
    {emKatchMcArdle, kMan, kAdult, {370, 0, 0, 0, 21.6}},
    {emKatchMcArdle, kWoman, kAdult, {370, 0, 0, 0, 21.6}},

    // Cunningham JJ. A reanalysis of the factors influencing basal metabolic rate in normal
    // adults. Am J Clin Nutr 1980;33:2372-4. Lean mass; the same for both sexes.
    {emCunningham, kMan, kAdult, {500, 0, 0, 0, 22}},
    {emCunningham, kWoman, kAdult, {500, 0, 0, 0, 22}},

    // The children's equations keep their coefficients beside their formulas (child_energy.cpp);
    // these rows give only their ages. Schofield's children's bands end where the adult ones
    // begin and start at 3 years: under 3, resting energy times a PAL leaves out growth, and
    // IOM 2005's EER for 0 to 35 months serves. Its EER for older children covers 3 up to 19.
    {emSchofieldChild, kMan, {3, 18}, {}},
    {emSchofieldChild, kWoman, {3, 18}, {}},
    {emIom2005, kMan, {3, 19}, {}},
    {emIom2005, kWoman, {3, 19}, {}},
    {emIom2005Infant, kMan, {0, 3}, {}},
    {emIom2005Infant, kWoman, {0, 3}, {}},
});

constexpr auto kMethods = std::to_array<TEnergyMethodInfo>({
    {emDesign, "programa", "Factorial sobre peso ideal (programa)",
     "peso ideal por la estatura, la edad y la complexión; correcciones de sueño, actividad y termogénesis", 0,
     nullptr, true},
    {emMifflinStJeor, "mifflin_st_jeor", "Mifflin-St Jeor (1990)", "Am J Clin Nutr 1990;51:241-7",
     eiWeight | eiHeight, WeightHeightCmAge, false},
    {emHarrisBenedict, "harris_benedict", "Harris-Benedict (Roza-Shizgal 1984)", "Am J Clin Nutr 1984;40:168-82",
     eiWeight | eiHeight, WeightHeightCmAge, false},
    {emSchofield, "fao_schofield", "FAO/OMS/ONU (Schofield)", "FAO, Human Energy Requirements, 2004", eiWeight,
     WeightHeightCmAge, false},
    {emHenry, "henry_oxford", "Henry (Oxford 2005)", "Public Health Nutr 2005;8(7A):1133-52", eiWeight | eiHeight,
     WeightHeightMetresAge, false},
    {emKatchMcArdle, "katch_mcardle", "Katch-McArdle", "McArdle, Katch y Katch, Exercise Physiology",
     eiWeight | eiBodyFat, LeanMassFormula, false},
    {emCunningham, "cunningham", "Cunningham", "Am J Clin Nutr 1980;33:2372-4", eiWeight | eiBodyFat,
     LeanMassFormula, false},
    // The code keeps the name these coefficients were first released under; they are Schofield's
    // own (FAO/WHO/UNU 1985's children's table differs).
    {emSchofieldChild, "fao_schofield_ninos", "Schofield (1985)", "Hum Nutr Clin Nutr 1985;39 Suppl 1:5-41",
     eiWeight, SchofieldChildFormula, false},
    {emIom2005, "iom_2005_eer", "IOM 2005 (EER, 3 a 18 años)",
     "Institute of Medicine, Dietary Reference Intakes for Energy, 2005", eiWeight | eiHeight, Iom2005Formula, true},
    {emIom2005Infant, "iom_2005_eer_0_35_meses", "IOM 2005 (EER, 0 a 35 meses)",
     "Institute of Medicine, Dietary Reference Intakes for Energy, 2005", eiWeight, Iom2005InfantFormula, true},
});

std::string Years(double age)
{
    // Band edges are whole years.
    return std::to_string(static_cast<long long>(std::floor(age)));
}

int MonthsOf(const TBodyData& body)
{
    return body.AgeDays ? CompletedMonths(*body.AgeDays) : static_cast<int>(std::floor(body.Age * 12));
}

// The age as the refusal writes it: months under 3 years where the days are known.
std::string AgeText(const TBodyData& body)
{
    if (body.Age < 3 && body.AgeDays) {
        const int months = MonthsOf(body);
        return std::to_string(months) + (months == 1 ? " mes" : " meses");
    }
    return Years(body.Age) + " años";
}

}  // namespace

std::optional<TEnergyMethod> ChildMethodForAge(double ageYears)
{
    if (ageYears < 0)
        return std::nullopt;
    for (const TEnergyMethod method : {emIom2005Infant, emIom2005}) {
        if (FindBand(method, false, ageYears))
            return method;
    }
    return std::nullopt;
}

std::span<const TEnergyMethodInfo> EnergyMethods()
{
    return kMethods;
}

const TEnergyMethodInfo& MethodInfo(TEnergyMethod method)
{
    for (const TEnergyMethodInfo& info : kMethods) {
        if (info.Method == method)
            return info;
    }
    return kMethods.front();
}

std::optional<TEnergyMethod> MethodFromCode(std::string_view code)
{
    for (const TEnergyMethodInfo& info : kMethods) {
        if (code == info.Code)
            return info.Method;
    }
    return std::nullopt;
}

std::span<const TEquationBand> EquationBands()
{
    return kBands;
}

const TEquationBand* FindBand(TEnergyMethod method, bool female, double age)
{
    for (const TEquationBand& band : kBands) {
        if (band.Method == method && band.Female == female && band.Ages.Contains(age))
            return &band;
    }
    return nullptr;
}

std::string EquationRefusal(TEnergyMethod method, const TBodyData& body)
{
    const TEnergyMethodInfo& info = MethodInfo(method);
    if (!info.Formula)
        return {};
    const std::string name = info.Name;
    if (!FindBand(method, body.Female, body.Age)) {
        // The ages of this sex's bands: they follow one another, so the lowest start and the
        // highest end bound them.
        double from = kNoUpperAge;
        double to = 0;
        for (const TEquationBand& band : kBands) {
            if (band.Method == method && band.Female == body.Female) {
                from = std::min(from, band.Ages.From);
                to = std::max(to, band.Ages.To);
            }
        }
        const std::string ages = to == kNoUpperAge ? "desde los " + Years(from) + " años"
                                 : from == 0       ? "para menores de " + Years(to) + " años"
                                                   : "desde los " + Years(from) + " años y antes de los " + Years(to);
        const std::optional<TEnergyMethod> fits = ChildMethodForAge(body.Age);
        const std::string advice = fits ? "Para esta edad elija " + std::string(MethodInfo(*fits).Name) + "."
                                        : "Elija otro método.";
        return name + ": la ecuación vale " + ages + ", y la edad es " + AgeText(body) + ". " + advice;
    }
    if ((info.Inputs & eiBodyFat) && !body.BodyFat)
        return name + ": falta el porcentaje de grasa corporal medido (por ejemplo por bioimpedancia). "
                      "Escríbalo en «Grasa corporal» o elija otro método.";
    return {};
}

double EquationEnergy(TEnergyMethod method, const TBodyData& body)
{
    const TEnergyMethodInfo& info = MethodInfo(method);
    const TEquationBand* band = FindBand(method, body.Female, body.Age);
    if (!info.Formula || !band)
        return 0;
    return info.Formula(band->Coefficients, body);
}

double WeightHeightCmAge(const TEquationCoefficients& c, const TBodyData& body)
{
    return c.Constant + c.PerKg * body.Weight + c.PerHeight * body.Height + c.PerYear * body.Age;
}

double WeightHeightMetresAge(const TEquationCoefficients& c, const TBodyData& body)
{
    return c.Constant + c.PerKg * body.Weight + c.PerHeight * (body.Height / 100) + c.PerYear * body.Age;
}

double LeanMassFormula(const TEquationCoefficients& c, const TBodyData& body)
{
    const double fat = body.BodyFat.value_or(0);
    return c.Constant + c.PerLeanKg * body.Weight * (1 - fat / 100);
}

double SchofieldChildFormula(const TEquationCoefficients&, const TBodyData& body)
{
    return SchofieldChildBmr(body.Female, body.Age, body.Weight).value_or(0);
}

double Iom2005Formula(const TEquationCoefficients&, const TBodyData& body)
{
    return Iom2005Eer(body.Female, static_cast<int>(std::floor(body.Age)), body.Weight, body.Height, body.Activity)
        .value_or(0);
}

double Iom2005InfantFormula(const TEquationCoefficients&, const TBodyData& body)
{
    return Iom2005InfantEer(MonthsOf(body), body.Weight).value_or(0);
}
