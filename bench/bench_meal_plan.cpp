// The meal plan, as the window recomputes it at every edit:
//
//   MealPlan_DayAndGrid     the worked example's day (1304.6 kcal, 55/15/30, 2 lácteos, 3 frutas,
//                           2 verduras) planned with the shipped "España (10 g)" table's group
//                           values, checked, and shared among the five default meals with each
//                           meal's totals. The target: under 1 ms.
//   MealPlan_DefaultTable   reading the shipped table from its CSV text (83 foods), as a clinic's
//                           own table is read when it is loaded.
#include "exchange_table.h"
#include "meal_plan.h"

#include <benchmark/benchmark.h>

namespace {

void MealPlan_DayAndGrid(benchmark::State& state)
{
    const TGroupValues groups = DefaultExchangeTable().GroupValues;
    const TPlanTargets targets{1304.6, 179.3825, 48.9225, 0.30 * 1304.6 / 9};
    const TFixedExchanges fixed{2, 3, 2};
    for (auto _ : state) {
        if (!CheckPlanInput(targets, fixed, groups).empty() || !CheckMealShares(kDefaultMealShares).empty())
            state.SkipWithError("the worked example's plan was refused");
        const TDayPlan plan = PlanDay(targets, fixed, groups);
        const TMealGrid grid = MealGrid(plan.Exchanges, kDefaultMealShares);
        double energy = 0;
        for (int m = 0; m < kMealCount; ++m)
            energy += MealTotals(grid, TMeal(m), groups).Energy;
        benchmark::DoNotOptimize(energy);
        TGroupExchanges day = GridDayExchanges(grid);
        benchmark::DoNotOptimize(day);
    }
}
BENCHMARK(MealPlan_DayAndGrid)->Unit(benchmark::kMicrosecond);

void MealPlan_DefaultTable(benchmark::State& state)
{
    for (auto _ : state) {
        const TExchangeTableRead read = ReadExchangeTable(DefaultExchangeTableCsv);
        if (!read.Table)
            state.SkipWithError(read.Error.c_str());
        benchmark::DoNotOptimize(read.Table->Foods.size());
    }
}
BENCHMARK(MealPlan_DefaultTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
