/*
 * Turns the day's targets into exchanges and spreads them over the meals. PlanDay relies on
 * CheckPlanInput and the sharing on CheckMealShares; neither repeats those checks. PlanDay fills
 * one array group by group and asks PlanTotals what the groups set so far bring, so the order of
 * its steps decides the result. ShareAmongMeals then splits each group into the cells of a grid,
 * which can be summed back by day or by meal.
 */
#include "meal_plan.h"

#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

std::string Figure(double value, std::string_view decimalSeparator)
{
    const std::string text = FormatResult(RoundedForDisplay(value, 1), decimalSeparator);
    return text.empty() ? "0" : text;
}

const TExchangeValues& Of(const TGroupValues& groups, TExchangeGroup group) { return groups[std::size_t(group)]; }

void Add(TExchangeValues& sum, const TExchangeValues& one, double times)
{
    sum.Carbohydrate += one.Carbohydrate * times;
    sum.Protein += one.Protein * times;
    sum.Fat += one.Fat * times;
    sum.Energy += one.Energy * times;
}

// Percent keeps the unrounded figure while Outside follows the rounded one: 224.9 g for a target
// of 250 g is 89.96 %, shown as 90.0 and so accepted. A target of zero cannot divide, so Percent
// stays empty and a plan above zero is marked.
TAdequacy AdequacyOf(double plan, double target)
{
    TAdequacy a;
    if (target > 0) {
        a.Percent = plan / target * 100;
        // Judged on the percentage as shown, to one decimal, so 110.04 % is not marked.
        const double shown = RoundedForDisplay(*a.Percent, 1);
        a.Outside = shown < kAdequacyLow || shown > kAdequacyHigh;
    } else {
        a.Outside = plan > 0;
    }
    return a;
}

// The exchanges of a group that make up `left` grams of its nutrient, `each` grams an exchange.
double ExchangesFor(double left, double each) { return left > 0 && each > 0 ? RoundedToHalf(left / each) : 0; }

// Doubled, a half is a whole number: 2.5 gives 5 and passes; 2.3 gives 4.6, 0.4 away from 5, and
// fails. The tolerance absorbs floating-point error.
bool InHalves(double value) { return std::isfinite(value) && std::fabs(value * 2 - std::round(value * 2)) < 1e-9; }

}  // namespace

double RoundedToHalf(double exchanges) { return RoundedForDisplay(exchanges * 2, 0) / 2; }

std::string CheckPlanInput(const TPlanTargets& targets, const TFixedExchanges& fixed, const TGroupValues& groups,
                           std::string_view decimalSeparator)
{
    if (!std::isfinite(targets.Energy) || targets.Energy <= 0)
        return "El plan necesita la energía del día: calcule antes la valoración.";
    for (const double grams : {targets.Carbohydrate, targets.Protein, targets.Fat}) {
        if (!std::isfinite(grams) || grams < 0)
            return "El plan necesita los gramos de hidratos de carbono, proteínas y grasas del reparto.";
    }
    const std::pair<double, std::string_view> typed[] = {
        {fixed.Lacteos, "lácteos"}, {fixed.Frutas, "frutas"}, {fixed.Verduras, "verduras"}};
    for (const auto& [value, name] : typed) {
        // InHalves also turns away NaN, which would pass both range comparisons.
        if (!InHalves(value) || value < 0 || value > kMostFixedExchanges)
            return "Los intercambios de " + std::string(name) + " han de ir de 0 a " +
                   Figure(kMostFixedExchanges, decimalSeparator) + " en medios (0, 0" + std::string(decimalSeparator) +
                   "5, 1, 1" + std::string(decimalSeparator) + "5…).";
    }
    // These three amounts are the divisors of PlanDay. Written as a negated comparison, the test
    // refuses NaN as well as zero and negative values.
    if (!(Of(groups, TExchangeGroup::Farinaceos).Carbohydrate > 0))
        return "La tabla no da hidratos de carbono a los farináceos: no sirve para planificar.";
    if (!(Of(groups, TExchangeGroup::Proteicos).Protein > 0))
        return "La tabla no da proteínas a los proteicos: no sirve para planificar.";
    if (!(Of(groups, TExchangeGroup::Grasas).Fat > 0))
        return "La tabla no da grasas al grupo de las grasas: no sirve para planificar.";
    return {};
}

// No step goes back to an earlier group: with 148 g of carbohydrate left and 15 g an exchange,
// 9.87 rounds to 10 exchanges, which bring 150 g. That surplus, and any carbohydrate the later
// groups bring, is not corrected but shows in Adequacy.
TDayPlan PlanDay(const TPlanTargets& targets, const TFixedExchanges& fixed, const TGroupValues& groups,
                 std::string_view decimalSeparator)
{
    TDayPlan plan;
    // Groups not yet planned stand at zero, so PlanTotals can be called on the unfinished plan.
    auto& n = plan.Exchanges;
    n[std::size_t(TExchangeGroup::Lacteos)] = fixed.Lacteos;
    n[std::size_t(TExchangeGroup::Frutas)] = fixed.Frutas;
    n[std::size_t(TExchangeGroup::Verduras)] = fixed.Verduras;

    // Records the message and lets planning go on; ExchangesFor gives zero to the group whose
    // nutrient is already used up.
    const auto exceeded = [&](std::string_view planned, double brought, std::string_view nutrient, double target,
                              std::string_view none) {
        plan.Exceeded.push_back(std::string(planned) + " ya aportan " + Figure(brought, decimalSeparator) + " g de " +
                                std::string(nutrient) + ", más que los " + Figure(target, decimalSeparator) +
                                " g del objetivo: " + std::string(none) + ".");
    };

    // Each step fills what the groups before it left of its nutrient.
    const double carbohydrateLeft = targets.Carbohydrate - PlanTotals(n, groups).Carbohydrate;
    if (carbohydrateLeft < 0)
        exceeded("Los lácteos, las frutas y las verduras", PlanTotals(n, groups).Carbohydrate, "hidratos de carbono",
                 targets.Carbohydrate, "el plan no lleva farináceos");
    n[std::size_t(TExchangeGroup::Farinaceos)] =
        ExchangesFor(carbohydrateLeft, Of(groups, TExchangeGroup::Farinaceos).Carbohydrate);

    // Summed again, now with the farináceos, because their protein counts towards the target
    // before any proteicos are added.
    const double proteinLeft = targets.Protein - PlanTotals(n, groups).Protein;
    if (proteinLeft < 0)
        exceeded("Los lácteos, las frutas, las verduras y los farináceos", PlanTotals(n, groups).Protein, "proteínas",
                 targets.Protein, "el plan no lleva proteicos");
    n[std::size_t(TExchangeGroup::Proteicos)] = ExchangesFor(proteinLeft, Of(groups, TExchangeGroup::Proteicos).Protein);

    const double fatLeft = targets.Fat - PlanTotals(n, groups).Fat;
    if (fatLeft < 0)
        exceeded("Los demás grupos", PlanTotals(n, groups).Fat, "grasas", targets.Fat, "el plan no lleva grasas");
    n[std::size_t(TExchangeGroup::Grasas)] = ExchangesFor(fatLeft, Of(groups, TExchangeGroup::Grasas).Fat);

    plan.Totals = PlanTotals(n, groups);
    plan.Adequacy = PlanAdequacy(plan.Totals, targets);
    return plan;
}

TExchangeValues PlanTotals(const TGroupExchanges& exchanges, const TGroupValues& groups)
{
    TExchangeValues sum;
    for (std::size_t g = 0; g < exchanges.size(); ++g)
        Add(sum, groups[g], exchanges[g]);
    return sum;
}

TPlanAdequacy PlanAdequacy(const TExchangeValues& totals, const TPlanTargets& targets)
{
    return {AdequacyOf(totals.Energy, targets.Energy), AdequacyOf(totals.Carbohydrate, targets.Carbohydrate),
            AdequacyOf(totals.Protein, targets.Protein), AdequacyOf(totals.Fat, targets.Fat)};
}

std::string_view MealName(TMeal meal)
{
    static constexpr std::array<std::string_view, kMealCount> names = {
        "Desayuno", "Media mañana", "Comida", "Merienda", "Cena"};
    return names[std::size_t(meal)];
}

// Each share is checked before the sum, since 120 and -20 with three zeros also total 100.
std::string CheckMealShares(const TMealShares& shares)
{
    for (int m = 0; m < kMealCount; ++m) {
        if (shares[std::size_t(m)] < 0 || shares[std::size_t(m)] > 100)
            return "El porcentaje de " + std::string(MealName(TMeal(m))) + " ha de ir de 0 a 100 %.";
    }
    const int total = std::accumulate(shares.begin(), shares.end(), 0);
    if (total != 100)
        return "Los porcentajes de las comidas suman " + std::to_string(total) + " %; han de sumar 100 %.";
    return {};
}

// With the default shares, 3 exchanges are 6 halves: the products 120, 60, 210, 60 and 150 give 1,
// 0, 2, 0 and 1 halves, with remainders 20, 60, 10, 60 and 50. The two halves still to give go to
// the meals with 60, so the result is 0.5, 0.5, 1, 0.5 and 0.5.
std::array<double, kMealCount> ShareAmongMeals(double dayExchanges, const TMealShares& shares)
{
    // In whole halves and whole percent, so every quota and remainder is exact.
    const long long halves = std::llround(std::max(0.0, dayExchanges) * 2);
    std::array<long long, kMealCount> units{};
    std::array<long long, kMealCount> remainder{};
    long long given = 0;
    for (std::size_t m = 0; m < std::size_t(kMealCount); ++m) {
        units[m] = halves * shares[m] / 100;
        remainder[m] = halves * shares[m] % 100;
        given += units[m];
    }
    std::array<std::size_t, kMealCount> order;
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (remainder[a] != remainder[b])
            return remainder[a] > remainder[b];
        return shares[a] > shares[b];  // stable: the earlier meal first among equals
    });
    // With shares that total 100, the remainders add up to 100 for each half still to give, and
    // each is below 100. So fewer halves are left than meals with a remainder: one pass is enough,
    // and a meal with 0 % gets none.
    for (std::size_t k = 0; given < halves && k < order.size(); ++k, ++given)
        ++units[order[k]];
    std::array<double, kMealCount> meals{};
    for (std::size_t m = 0; m < std::size_t(kMealCount); ++m)
        meals[m] = double(units[m]) / 2;
    return meals;
}

// Each group is rounded on its own, so a meal's part of the day's energy can differ from its
// percentage.
TMealGrid MealGrid(const TGroupExchanges& day, const TMealShares& shares)
{
    TMealGrid grid;
    for (std::size_t g = 0; g < day.size(); ++g)
        grid.Cells[g] = ShareAmongMeals(day[g], shares);
    return grid;
}

// Undoes MealGrid: halves are exact in a double, so an unedited grid gives back a day in halves
// without rounding error.
TGroupExchanges GridDayExchanges(const TMealGrid& grid)
{
    TGroupExchanges day{};
    for (std::size_t g = 0; g < day.size(); ++g)
        day[g] = std::accumulate(grid.Cells[g].begin(), grid.Cells[g].end(), 0.0);
    return day;
}

TExchangeValues MealTotals(const TMealGrid& grid, TMeal meal, const TGroupValues& groups)
{
    TExchangeValues sum;
    for (std::size_t g = 0; g < groups.size(); ++g)
        Add(sum, groups[g], grid.Cells[g][std::size_t(meal)]);
    return sum;
}
