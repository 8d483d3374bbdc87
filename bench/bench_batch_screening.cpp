// Batch screening of a school's file, through real files in the build folder:
//
//   BatchScreening_Rows/<rows>   "orvanta --lote" on <rows> children (name, sex, both dates, weight,
//                                height, school; semicolons and decimal commas; one row in twenty
//                                with a fault). The target: 100,000 rows in under 2 s.
//   BatchScreening_LineEnds/<n>  the 100,000 rows with LF (0), CR (1) or CRLF (2) line ends: the
//                                three alike in time and in peak memory.
//
// Counter peak_heap_bytes: the most heap memory in use at once during the run, counted by this
// program's own operator new. Rows are streamed, so it stays the same from 1,000 to 100,000 rows.
#include "batch_screening.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

std::atomic<std::size_t> LiveBytes{0};
std::atomic<std::size_t> PeakBytes{0};

void Counted(void* block)
{
    const std::size_t live = LiveBytes += malloc_usable_size(block);
    std::size_t peak = PeakBytes;
    while (live > peak && !PeakBytes.compare_exchange_weak(peak, live)) {
    }
}

constexpr const char* LineEnds[] = {"\n", "\r", "\r\n"};
constexpr const char* LineEndNames[] = {"lf", "cr", "crlf"};

std::string InputFile(int rows, int lineEnd = 2)
{
    const std::string file = std::string(ORVANTA_BENCH_DIR) + "/lote_" + std::to_string(rows) +
                             (lineEnd == 2 ? "" : std::string("_") + LineEndNames[lineEnd]) + ".csv";
    if (std::filesystem::exists(file))
        return file;
    const char* end = LineEnds[lineEnd];
    std::ofstream out(file, std::ios::binary);
    out << "nombre;sexo;fecha_nacimiento;fecha_medicion;peso;talla;escuela" << end;
    for (int i = 0; i < rows; ++i) {
        const int ageYears = 2 + i % 17;
        const int height = 85 + ageYears * 5 + i % 13;
        const double bmi = 14 + (i % 97) / 10.0;
        std::ostringstream row;
        row << "Alumno " << i << ';' << (i % 2 ? 'F' : 'M') << ';';
        if (i % 2)
            row << 10 + i % 18 << '/' << 1 + i % 12 << '/' << 2026 - ageYears;
        else
            row << 2026 - ageYears << '-' << 1 + i % 12 << '-' << 10 + i % 18;
        row << ";2026-12-15;";
        if (i % 20 == 7)
            row << "sin dato";
        else
            row << static_cast<int>(bmi * height * height / 1000) / 10 << ',' << i % 10;
        row << ';' << height << ",5;Escuela " << i % 40 << end;
        out << row.str();
    }
    return file;
}

void Screen(benchmark::State& state, int rows, const std::string& input)
{
    const std::string output = std::string(ORVANTA_BENCH_DIR) + "/lote_salida.csv";
    std::size_t peak = 0;
    for (auto _ : state) {
        std::ostringstream report, errors;
        PeakBytes = LiveBytes.load();
        const std::size_t before = LiveBytes;
        if (RunBatchScreening(input, output, report, errors) != 0)
            state.SkipWithError(errors.str().c_str());
        peak = std::max(peak, PeakBytes - before);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}

void BatchScreening_Rows(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Screen(state, rows, InputFile(rows));
}
BENCHMARK(BatchScreening_Rows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BatchScreening_LineEnds(benchmark::State& state)
{
    const int rows = 100000;
    Screen(state, rows, InputFile(rows, static_cast<int>(state.range(0))));
}
BENCHMARK(BatchScreening_LineEnds)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    Counted(block);
    return block;
}

void operator delete(void* block) noexcept
{
    if (block) {
        LiveBytes -= malloc_usable_size(block);
        std::free(block);
    }
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

BENCHMARK_MAIN();
