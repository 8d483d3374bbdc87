// The register window's keystroke at the size of a large clinic: 100,000 patients with 10 visits
// each, in an SQLite file on this machine's disk.
//
//   Keystroke/<typed>  one letter typed into the search box and one taken back: each change searches
//                      the register and fills the list (the first 200 and a line saying there are
//                      more); the time is per keystroke, with the window laid out offscreen
//
// The register is the one bench_register builds (register_workload.h), kept in the build folder.
#include "register_workload.h"

#include "register_session.h"
#include "register_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int Patients = 100000;
constexpr int VisitsPerPatient = 10;

QLineEdit* Search = nullptr;
QListWidget* List = nullptr;

// Alternates between the longer text and the one a letter shorter, as typing and taking back.
void Keystroke(benchmark::State& state, const char* typed)
{
    const QString longer = QString::fromUtf8(typed);
    const QString shorter = longer.chopped(1);
    Search->setText(shorter);
    bool grow = true;
    for (auto _ : state) {
        Search->setText(grow ? longer : shorter);
        grow = !grow;
    }
    state.counters["listed"] = double(List->count());
}
BENCHMARK_CAPTURE(Keystroke, m, "m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, ma, "ma")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, mar, "mar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, k_none, "k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, kri_none, "kri")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const QString folder = QStringLiteral(ORVANTA_BENCH_DIR "/register");
    const QString working = folder + QStringLiteral("/registro-ventana.sqlite");
    register_workload::OpenCopy(folder, working, Patients, VisitsPerPatient).reset();
    TRegisterSession session;
    session.SetUsual(TRegisterSession::SqliteOpener(working), working);
    TRegisterWindow window(session);
    window.resize(1000, 700);
    window.show();
    window.Refresh();
    Search = window.findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    List = window.findChild<QListWidget*>(QStringLiteral("PatientList"));
    benchmark::AddCustomContext("register", std::to_string(Patients) + " patients x " +
                                                std::to_string(VisitsPerPatient) + " visits, " +
                                                session.Register().Description().toStdString());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
