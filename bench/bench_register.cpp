// The patient register at the size of a busy practice and of a large clinic, in SQLite files on
// this machine's disk (the build folder, not a memory file system, so saves pay for the real sync):
//
//   FindPatients/<patients>/<typed>  one keystroke's search as the register window makes it (the
//                                    first 200 matches and one more, to say there are more), at
//                                    10,000 and 100,000 patients: one, two and three letters that
//                                    begin many names ("m", "ma", "mar") and that begin none
//                                    ("k", "kr", "kri")
//   Open_FirstList/<patients>        opening the register and listing its first patients, as the
//                                    register window does, while its check runs in the background
//   Open_Checked/<patients>          opening the register and waiting for its check's verdict
//                                    (SQLite's quick check), which saves wait for
//   Visits_OnePatient                a patient's visit list (10 visits)
//   PatientVisits_OnePatient         the same visits whole, as the progress views read them
//   AddVisit_Durable                 saving one visit: one transaction, synced to the disk
//   Fsync_Alone_4KiB                 the floor of a durable save on this disk: 4 KiB written
//                                    into a file beside the register and synced
//
// The registers (10 visits per patient, names from register_workload.h) are built once and kept in
// the build folder; each run works on fresh copies of them.
#include "register_workload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <map>

namespace {

constexpr int VisitsPerPatient = 10;
constexpr int ListedPatients = 200;  // the register window's list, plus one to know there are more
constexpr std::array RegisterSizes{10000, 100000};

std::map<int, std::unique_ptr<TPatientRegister>> Registers;
TPatientRegister* Register = nullptr;  // the 10,000-patient one, for the visit benchmarks
std::vector<qint64> PatientIds;

bool OnMemoryFileSystem(const QString& folder)
{
    constexpr long TmpfsMagic = 0x01021994;
    struct statfs info {};
    return statfs(QFile::encodeName(folder).constData(), &info) == 0 && long(info.f_type) == TmpfsMagic;
}

QString RegisterFile(int size)
{
    return QStringLiteral(ORVANTA_BENCH_DIR "/register/registro-%1.sqlite").arg(size);
}

void SetUpRegisters()
{
    const QString folder = QStringLiteral(ORVANTA_BENCH_DIR "/register");
    for (int size : RegisterSizes)
        Registers[size] = register_workload::OpenCopy(folder, RegisterFile(size), size, VisitsPerPatient);
    Register = Registers.at(RegisterSizes.front()).get();
    for (const TPatient& patient : Register->FindPatients(QString(), RegisterSizes.front()))
        PatientIds.push_back(patient.Id);
    benchmark::AddCustomContext("register", Register->Description().toStdString() +
                                                (OnMemoryFileSystem(folder) ? " (tmpfs: syncs cost nothing)" : " (disk)"));
    benchmark::AddCustomContext("visits_per_patient", std::to_string(VisitsPerPatient));
}

void FindPatients(benchmark::State& state, const char* typed)
{
    const TPatientRegister& reg = *Registers.at(int(state.range(0)));
    const QString text = QString::fromUtf8(typed);
    std::size_t found = 0;
    for (auto _ : state)
        found = std::size_t(reg.FindPatients(text, ListedPatients + 1).size());
    state.counters["found"] = double(found);
}
void SearchSizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("patients")->Unit(benchmark::kMicrosecond);
    for (int size : RegisterSizes)
        bench->Arg(size);
}
BENCHMARK_CAPTURE(FindPatients, m, "m")->Apply(SearchSizes);
BENCHMARK_CAPTURE(FindPatients, ma, "ma")->Apply(SearchSizes);
BENCHMARK_CAPTURE(FindPatients, mar, "mar")->Apply(SearchSizes);
BENCHMARK_CAPTURE(FindPatients, k_none, "k")->Apply(SearchSizes);
BENCHMARK_CAPTURE(FindPatients, kr_none, "kr")->Apply(SearchSizes);
BENCHMARK_CAPTURE(FindPatients, kri_none, "kri")->Apply(SearchSizes);
BENCHMARK_CAPTURE(FindPatients, two_words, "mar gar")->Apply(SearchSizes);

// Wall time: the check runs on a thread of its own.
void Open_FirstList(benchmark::State& state)
{
    const QString file = RegisterFile(int(state.range(0)));
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto reg = TPatientRegister::OpenSqlite(file);
        listed = std::size_t(reg->FindPatients(QString(), ListedPatients + 1).size());
        state.PauseTiming();
        reg->WaitForCheck();  // not timed: closing waits for the check anyway
        state.ResumeTiming();
    }
    state.counters["listed"] = double(listed);
}
BENCHMARK(Open_FirstList)->Apply(SearchSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void Open_Checked(benchmark::State& state)
{
    const QString file = RegisterFile(int(state.range(0)));
    for (auto _ : state) {
        const auto reg = TPatientRegister::OpenSqlite(file);
        if (!reg->WaitForCheck().isEmpty())
            state.SkipWithError("the benchmark's register failed its check");
    }
}
BENCHMARK(Open_Checked)->Apply(SearchSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void Visits_OnePatient(benchmark::State& state)
{
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Register->Visits(PatientIds[(next += 7919) % PatientIds.size()]));
}
BENCHMARK(Visits_OnePatient)->Unit(benchmark::kMillisecond);

void PatientVisits_OnePatient(benchmark::State& state)
{
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Register->PatientVisits(PatientIds[(next += 7919) % PatientIds.size()]));
}
BENCHMARK(PatientVisits_OnePatient)->Unit(benchmark::kMillisecond);

// Wall time: the save waits for the disk, which costs no processor time.
void AddVisit_Durable(benchmark::State& state)
{
    std::mt19937 random(7);
    std::size_t next = 0;
    for (auto _ : state) {
        TVisit visit = register_workload::Visit(PatientIds[(next += 7919) % PatientIds.size()], VisitsPerPatient, random);
        Register->AddVisit(visit);
    }
}
BENCHMARK(AddVisit_Durable)->Unit(benchmark::kMillisecond)->UseRealTime();

void Fsync_Alone_4KiB(benchmark::State& state)
{
    QFile file(QStringLiteral(ORVANTA_BENCH_DIR "/register/fsync-alone"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("cannot write beside the register");
        return;
    }
    const QByteArray page(4096, 'x');
    qint64 offset = 0;
    for (auto _ : state) {
        file.seek(offset);
        file.write(page);
        file.flush();
        ::fsync(file.handle());
        offset = (offset + page.size()) % (1 << 20);
    }
    file.remove();
}
BENCHMARK(Fsync_Alone_4KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SetUpRegisters();
    benchmark::RunSpecifiedBenchmarks();
    Registers.clear();
    benchmark::Shutdown();
    return 0;
}
