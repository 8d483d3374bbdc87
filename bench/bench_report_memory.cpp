// What long reports cost in memory and time, streamed (written page by page as they print, as the
// report driver writes a report past fifty pages) and whole (kept in memory until saved).
//
//   ReportMemory/<mode>/N   report_pages [--whole] N FILE run as a process of its own: the
//                           worked-example page printed N times through the report driver into a
//                           file. "peak_MiB" is that process's maximum resident set as the system
//                           reports it for the waited child (getrusage), so each figure is a run
//                           alone, start-up included; "over_1_MiB" and "over_10000_MiB" are the
//                           streamed peak beyond the streamed peaks at 1 and 10,000 pages of the
//                           same run. The time is the process's wall time.
//   ReportTime/<mode>/N     the same N-page job in this process, into a file; CPU time of this
//                           thread (the job's only thread), and wall time beside it.
//
// Targets: the streamed peak at 100,000 pages at most 4 MiB over the peak at 1 page and within
// 2 MiB of the peak at 10,000; streamed no slower than whole at 30,000 pages.
#include "report_workload.h"

#include "application.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

TReportWorkload* Workload = nullptr;

const std::string kReportPages = std::string(ORVANTA_BENCH_DIR) + "/report_pages";
const std::string kOutput = std::string(ORVANTA_BENCH_DIR) + "/report_memory.pdf";

// Peak resident set in KiB of the streamed runs so far, by page count.
std::map<long, double> StreamedPeaks;

// Runs report_pages and waits for it; its peak resident set in KiB, or -1 when it failed.
double RunReportPages(bool whole, long pages)
{
    std::vector<std::string> arguments{kReportPages};
    if (whole)
        arguments.emplace_back("--whole");
    arguments.push_back(std::to_string(pages));
    arguments.push_back(kOutput);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss); // KiB on Linux
}

void ReportMemory(benchmark::State& state, bool whole)
{
    const long pages = static_cast<long>(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        peak = RunReportPages(whole, pages);
        if (peak < 0) {
            state.SkipWithError("report_pages failed");
            return;
        }
    }
    std::filesystem::remove(kOutput);
    state.counters["peak_MiB"] = peak / 1024;
    if (whole)
        return;
    StreamedPeaks[pages] = peak;
    for (const long earlier : {1L, 10000L})
        if (earlier < pages && StreamedPeaks.count(earlier))
            state.counters["over_" + std::to_string(earlier) + "_MiB"] = (peak - StreamedPeaks[earlier]) / 1024;
}
void AtEachSize(benchmark::internal::Benchmark* runs)
{
    runs->Arg(1)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_CAPTURE(ReportMemory, streamed, false)->Apply(AtEachSize);
BENCHMARK_CAPTURE(ReportMemory, whole, true)->Apply(AtEachSize);

void ReportTime(benchmark::State& state, bool whole)
{
    const int pages = static_cast<int>(state.range(0));
    Workload->Driver().SetStreamAfterPages(whole ? -1 : 0);
    for (auto _ : state)
        Workload->PrintIntoFile(pages, kOutput);
    Workload->Driver().SetStreamAfterPages(TPReport::kStreamAfterPages);
    std::filesystem::remove(kOutput);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pages);
}
// Alternating, so that both modes see the same machine.
BENCHMARK_CAPTURE(ReportTime, whole, true)->Arg(30000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReportTime, streamed, false)->Arg(30000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    TApplication app(argc, argv);
    TReportWorkload workload;
    Workload = &workload;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
