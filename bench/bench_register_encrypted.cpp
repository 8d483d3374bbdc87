// The encrypted register against the plain one, in the same run, on the same generated registers
// (10,000 and 100,000 patients, ten visits each, names from register_workload.h), in SQLite files
// on this machine's disk:
//
//   FindPatients/<kind>/<patients>/<typed>  one keystroke's search as the register window makes
//                                           it (the first 200 matches and one more): "mar" and
//                                           "mar gar", kind 0 plain, 1 encrypted
//   AddVisit_Durable/<kind>                 saving one visit to the 10,000-patient register: one
//                                           transaction, synced to the disk
//   Open_Encrypted_WithPassphrase           opening the 10,000-patient encrypted register with its
//                                           passphrase: PBKDF2-HMAC-SHA512 at 256,000 rounds, the
//                                           key unwrapped, the schema read
//
// The target: an encrypted search or save at most 1.3 times the plain one's; opening under 1 s.
// The encrypted registers are made from fresh copies of the plain ones by "Cifrar registro…"'s
// own conversion.
#include "register_workload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int VisitsPerPatient = 10;
constexpr int ListedPatients = 200;
constexpr std::array RegisterSizes{10000, 100000};
const QString Passphrase = QStringLiteral("frase de prueba del banco");

enum Kind { Plain = 0, Encrypted = 1 };

std::map<std::pair<int, int>, std::unique_ptr<TPatientRegister>> Registers;
std::vector<qint64> PatientIds;
QString EncryptedSmall;

void SetUpRegisters()
{
    const QString folder = QStringLiteral(ORVANTA_BENCH_DIR "/register");
    for (int size : RegisterSizes) {
        for (Kind kind : {Plain, Encrypted}) {
            const QString working =
                folder + QStringLiteral("/registro-%1-%2.sqlite").arg(size).arg(kind == Plain ? "plano" : "cifrado");
            for (const char* suffix : {"", "-wal", "-shm", ".clave"})
                QFile::remove(working + QLatin1String(suffix));
            register_workload::OpenCopy(folder, working, size, VisitsPerPatient).reset();
            if (kind == Encrypted) {
                TPatientRegister::EncryptSqlite(working, Passphrase);
                if (size == RegisterSizes.front())
                    EncryptedSmall = working;
            }
            Registers[{kind, size}] = kind == Plain
                                          ? TPatientRegister::OpenSqlite(working)
                                          : TPatientRegister::OpenSqlite(working, TRegisterSecret::Passphrase(Passphrase));
        }
    }
    for (const TPatient& patient : Registers.at({Plain, RegisterSizes.front()})->FindPatients(QString(), 10000))
        PatientIds.push_back(patient.Id);
    benchmark::AddCustomContext("cipher", "SQLCipher 4 (AES-256-CBC, HMAC-SHA512 per 4 KiB page) via SQLite3 "
                                          "Multiple Ciphers");
}

void FindPatients(benchmark::State& state, const char* typed)
{
    const TPatientRegister& reg = *Registers.at({int(state.range(0)), int(state.range(1))});
    const QString text = QString::fromUtf8(typed);
    std::size_t found = 0;
    for (auto _ : state)
        found = std::size_t(reg.FindPatients(text, ListedPatients + 1).size());
    state.counters["found"] = double(found);
}
void SearchCases(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"kind", "patients"})->Unit(benchmark::kMicrosecond);
    for (int size : RegisterSizes)
        for (Kind kind : {Plain, Encrypted})
            bench->Args({kind, size});
}
BENCHMARK_CAPTURE(FindPatients, mar, "mar")->Apply(SearchCases);
BENCHMARK_CAPTURE(FindPatients, two_words, "mar gar")->Apply(SearchCases);

// Wall time: the save waits for the disk.
void AddVisit_Durable(benchmark::State& state)
{
    TPatientRegister& reg = *Registers.at({int(state.range(0)), RegisterSizes.front()});
    std::mt19937 random(7);
    std::size_t next = 0;
    for (auto _ : state) {
        TVisit visit = register_workload::Visit(PatientIds[(next += 7919) % PatientIds.size()], VisitsPerPatient, random);
        reg.AddVisit(visit);
    }
}
BENCHMARK(AddVisit_Durable)->ArgName("kind")->Arg(Plain)->Arg(Encrypted)->Unit(benchmark::kMillisecond)->UseRealTime();

void Open_Encrypted_WithPassphrase(benchmark::State& state)
{
    for (auto _ : state) {
        auto reg = TPatientRegister::OpenSqlite(EncryptedSmall, TRegisterSecret::Passphrase(Passphrase));
        benchmark::DoNotOptimize(reg.get());
    }
}
BENCHMARK(Open_Encrypted_WithPassphrase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SetUpRegisters();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Registers.clear();
    return 0;
}
