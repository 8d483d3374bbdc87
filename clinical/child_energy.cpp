#include "child_energy.h"

#include <array>
#include <cmath>

namespace {

struct TSchofieldBand {
    double FromYears;  // the band holds its lower end
    double ToYears;
    double PerKg;      // kcal per kg of body weight
    double Constant;   // kcal
};

constexpr std::array<TSchofieldBand, 2> SchofieldBoys{{
    {.FromYears = 3, .ToYears = 10, .PerKg = 22.706, .Constant = 504.3},
    {.FromYears = 10, .ToYears = 18, .PerKg = 17.686, .Constant = 658.2},
}};

constexpr std::array<TSchofieldBand, 2> SchofieldGirls{{
    {.FromYears = 3, .ToYears = 10, .PerKg = 20.315, .Constant = 485.9},
    {.FromYears = 10, .ToYears = 18, .PerKg = 13.384, .Constant = 692.6},
}};

struct TIomEquation {
    double Constant;    // kcal
    double PerYear;     // kcal per year of age
    double PerKg;       // kcal per kg, times PA
    double PerMetre;    // kcal per m of height, times PA
    std::array<double, 4> PhysicalActivity;  // sedentary, low active, active, very active
};

constexpr TIomEquation IomBoys{
    .Constant = 88.5, .PerYear = -61.9, .PerKg = 26.7, .PerMetre = 903, .PhysicalActivity = {1.00, 1.13, 1.26, 1.42}};
constexpr TIomEquation IomGirls{
    .Constant = 135.3, .PerYear = -30.8, .PerKg = 10.0, .PerMetre = 934, .PhysicalActivity = {1.00, 1.16, 1.31, 1.56}};

// IOM 2005, table 5-16: the energy deposited in growth by completed months of age.
struct TInfantGrowth {
    int ToMonth;      // last completed month of the band
    double Kcal;
};
constexpr std::array<TInfantGrowth, 4> InfantGrowth{{{3, 175}, {6, 56}, {12, 22}, {35, 20}}};

constexpr double kDaysPerMonth = 30.4375;

}  // namespace

int CompletedMonths(int ageDays)
{
    return static_cast<int>(std::floor(ageDays / kDaysPerMonth));
}

std::optional<double> Iom2005InfantEer(int ageMonths, double weightKg)
{
    if (ageMonths < 0)
        return std::nullopt;
    for (const TInfantGrowth& band : InfantGrowth) {
        if (ageMonths <= band.ToMonth)
            return 89 * weightKg - 100 + band.Kcal;
    }
    return std::nullopt;
}

std::optional<double> SchofieldChildBmr(bool female, double ageYears, double weightKg)
{
    for (const TSchofieldBand& band : female ? SchofieldGirls : SchofieldBoys) {
        if (ageYears >= band.FromYears && ageYears < band.ToYears)
            return band.PerKg * weightKg + band.Constant;
    }
    return std::nullopt;
}

std::optional<double> Iom2005PhysicalActivity(bool female, int activity)
{
    if (activity < 0 || activity > 3)
        return std::nullopt;
    return (female ? IomGirls : IomBoys).PhysicalActivity[static_cast<std::size_t>(activity)];
}

std::optional<double> Iom2005Eer(bool female, int ageYears, double weightKg, double heightCm, int activity)
{
    const std::optional<double> pa = Iom2005PhysicalActivity(female, activity);
    if (!pa || ageYears < 3 || ageYears > 18)
        return std::nullopt;
    const TIomEquation& e = female ? IomGirls : IomBoys;
    const double growth = ageYears <= 8 ? 20 : 25;
    return e.Constant + e.PerYear * ageYears + *pa * (e.PerKg * weightKg + e.PerMetre * heightCm / 100) + growth;
}
