// The patient register at the size of a busy practice, in an SQLite file on this machine's disk
// (the build folder, not a memory file system, so saves pay for the real sync):
//
//   FindPatients_OneLetter/<letter>   the search's answer for one typed letter: a common one that
//                                     fills the list early, and rare or absent ones that make the
//                                     search go through every patient
//   Visits_OnePatient                 a patient's visit list (10 visits)
//   PatientVisits_OnePatient          the same visits whole, as the progress views read them
//   AddVisit_Durable                  saving one visit: one transaction, synced to the disk
//   Fsync_Alone_4KiB                  the floor of a durable save on this disk: 4 KiB written
//                                     into a file beside the register and synced
//
// The register, 10,000 patients with 10 visits each, is built through the register itself in a
// memory folder (where syncing costs nothing), copied to the disk by its backup and kept there;
// each run works on a fresh copy of it.
#include "PatientRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <random>

namespace {

constexpr int PatientCount = 10000;
constexpr int VisitsPerPatient = 10;

std::unique_ptr<TPatientRegister> Register;
std::vector<qint64> PatientIds;

TVisit Visit(qint64 patientId, int number, std::mt19937& random)
{
    TVisit visit;
    visit.PatientId = patientId;
    visit.Moment = QDateTime(QDate(2024, 1, 8), QTime(9, 30)).addDays(number * 30 + int(random() % 20));
    visit.Height = 150 + int(random() % 40);
    visit.Age = 20 + int(random() % 60);
    visit.SleepHours = 6 + int(random() % 3);
    visit.Weight = 50 + double(random() % 600) / 10;
    visit.Bmi = visit.Weight / (visit.Height * visit.Height / 1e4);
    visit.Thermogenesis = 1500 + double(random() % 15000) / 10;
    visit.BmiClassText = QStringLiteral("Normal");
    visit.Notes = QStringLiteral("Control %1: sin cambios en la dieta; camina a diario.").arg(number);
    return visit;
}

// Spanish names with accents; no name has a "k", so that letter is a search through every patient
// that finds nothing.
std::unique_ptr<TPatientRegister> BuildRegister(const QString& file)
{
    static const std::array<const char*, 20> first{
        "José", "María", "Ángel", "Lucía", "Íñigo", "Núria", "Óscar", "Begoña", "Raúl", "Inés",
        "Jesús", "Sofía", "Andrés", "Marta", "Tomás", "Elena", "Iván", "Beatriz", "Rubén", "Ana"};
    static const std::array<const char*, 25> surnames{
        "García", "Martínez", "López", "Sánchez", "Pérez", "Gómez", "Martín", "Jiménez", "Ruiz", "Hernández",
        "Díaz", "Moreno", "Muñoz", "Álvarez", "Romero", "Alonso", "Gutiérrez", "Navarro", "Torres", "Domínguez",
        "Vázquez", "Ramos", "Gil", "Ramírez", "Serrano"};
    std::mt19937 random(20261215);
    auto reg = TPatientRegister::OpenSqlite(file);
    for (int i = 0; i < PatientCount; ++i) {
        TPatient patient{0,
                         QStringLiteral("%1 %2 %3")
                             .arg(QString::fromUtf8(first[std::size_t(i) % first.size()]),
                                  QString::fromUtf8(surnames[std::size_t(i / 20) % surnames.size()]),
                                  QString::fromUtf8(surnames[std::size_t(i / 500) % surnames.size()])),
                         i % 3 != 0, QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28),
                         QStringLiteral("HC-%1").arg(i, 5, 10, QLatin1Char('0'))};
        reg->AddPatient(patient);
        for (int v = 0; v < VisitsPerPatient; ++v) {
            TVisit visit = Visit(patient.Id, v, random);
            reg->AddVisit(visit);
        }
    }
    return reg;
}

bool OnMemoryFileSystem(const QString& folder)
{
    constexpr long TmpfsMagic = 0x01021994;
    struct statfs info {};
    return statfs(QFile::encodeName(folder).constData(), &info) == 0 && long(info.f_type) == TmpfsMagic;
}

// The register as built, kept beside the working copy so later runs skip building it.
QString PristineRegister(const QString& folder)
{
    const QString pristine = folder + QStringLiteral("/registro-%1x%2-v%3.sqlite")
                                          .arg(PatientCount)
                                          .arg(VisitsPerPatient)
                                          .arg(TPatientRegister::LatestSchemaVersion());
    if (QFileInfo::exists(pristine))
        return pristine;
    const QString building = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/orvanta-bench-%1").arg(QCoreApplication::applicationPid())
                                 : folder + QStringLiteral("/building");
    BuildRegister(building + QStringLiteral("/registro.sqlite"))->Backup(pristine);
    QDir(building).removeRecursively();
    return pristine;
}

void SetUpRegister()
{
    const QString folder = QStringLiteral(ORVANTA_BENCH_DIR "/register");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/registro.sqlite");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    TPatientRegister::OpenSqlite(PristineRegister(folder))->Backup(file);
    Register = TPatientRegister::OpenSqlite(file);
    for (const TPatient& patient : Register->FindPatients(QString(), PatientCount))
        PatientIds.push_back(patient.Id);
    benchmark::AddCustomContext("register", Register->Description().toStdString() +
                                                (OnMemoryFileSystem(folder) ? " (tmpfs: syncs cost nothing)" : " (disk)"));
    benchmark::AddCustomContext("register_size", std::to_string(PatientIds.size()) + " patients x " +
                                                     std::to_string(VisitsPerPatient) + " visits");
}

void FindPatients_OneLetter(benchmark::State& state, const char* letter)
{
    const QString typed = QString::fromUtf8(letter);
    std::size_t found = 0;
    for (auto _ : state)
        found = std::size_t(Register->FindPatients(typed).size());
    state.counters["found"] = double(found);
}
BENCHMARK_CAPTURE(FindPatients_OneLetter, a_common, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindPatients_OneLetter, n_tilde_rare, "ñ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindPatients_OneLetter, k_absent, "k")->Unit(benchmark::kMillisecond);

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
        TVisit visit = Visit(PatientIds[(next += 7919) % PatientIds.size()], VisitsPerPatient, random);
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
    SetUpRegister();
    benchmark::RunSpecifiedBenchmarks();
    Register.reset();
    benchmark::Shutdown();
    return 0;
}
