// Batch screening of a school's file, through real files in the build folder:
//
//   BatchScreening_Rows/<rows>   "orvanta --lote" on <rows> children (name, sex, both dates, weight,
//                                height, school; semicolons and decimal commas; one row in twenty
//                                with a fault). The target: 100,000 rows in under 2 s.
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

std::string InputFile(int rows)
{
    const std::string file = std::string(ORVANTA_BENCH_DIR) + "/lote_" + std::to_string(rows) + ".csv";
    if (std::filesystem::exists(file))
        return file;
    std::ofstream out(file, std::ios::binary);
    out << "nombre;sexo;fecha_nacimiento;fecha_medicion;peso;talla;escuela\r\n";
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
        row << ';' << height << ",5;Escuela " << i % 40 << "\r\n";
        out << row.str();
    }
    return file;
}

void BatchScreening_Rows(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string input = InputFile(rows);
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
BENCHMARK(BatchScreening_Rows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
