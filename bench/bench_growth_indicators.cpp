// A child's growth indicators, as one assessment computes them:
//
//   GrowthIndicators_OneChild   a girl of 400 days, 9.1 kg, 75.3 cm lying, head 44.6 and arm
//                               14.2 cm: weight-for-age, length-for-age, weight-for-length
//                               (interpolated between its 0.1 cm rows), BMI-for-age, head and arm
//                               circumference-for-age and acute malnutrition. The target: under 1 ms.
//   GrowthIndicators_Ages       the same measures at every day from birth to 19 years, one child a
//                               day, through both references and their edges.
#include "growth_indicators.h"

#include <benchmark/benchmark.h>

namespace {

TGrowthInput Girl(int days)
{
    TGrowthInput in;
    in.Female = true;
    in.AgeDays = days;
    in.WeightKg = 9.1;
    in.LengthCm = 75.3;
    in.Position = TMeasuredPosition::Lying;
    in.HeadCm = 44.6;
    in.ArmCm = 14.2;
    return in;
}

void GrowthIndicators_OneChild(benchmark::State& state)
{
    const TGrowthInput in = Girl(400);
    for (auto _ : state) {
        const TGrowthIndicators g = AssessGrowth(in);
        if (!g.WeightForLength.Z)
            state.SkipWithError("the girl's weight-for-length was refused");
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(GrowthIndicators_OneChild)->Unit(benchmark::kMicrosecond);

void GrowthIndicators_Ages(benchmark::State& state)
{
    for (auto _ : state) {
        for (int days = 0; days <= LastReferenceDay; ++days) {
            const TGrowthIndicators g = AssessGrowth(Girl(days));
            benchmark::DoNotOptimize(g);
        }
    }
    state.SetItemsProcessed(state.iterations() * (LastReferenceDay + 1));
}
BENCHMARK(GrowthIndicators_Ages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
