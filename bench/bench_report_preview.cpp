// What the report window costs when the notes are large: a note of 1 MB (about 270 pages).
//
//   Repaint_ReportWindowWith1MBNote  one repaint of the report window's preview, the page fitted
//                                    to the window as it opens (820 x 940)
//   Repaint_TextBlockHolding1MBNote  the report's text block holding the whole note as 2000 lines
//                                    of 500 characters, unwrapped, painted: only what shows is
//                                    measured and drawn
//   Compose_ReportWith1MBNote        "&PDF" with the note: wrapping it into lines and pages
//
// The windows are built once, before any benchmark runs.
#include "report_workload.h"

#include "application.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

TReportWorkload* Workload = nullptr;

// 1 MB of note: 2000 lines of 500 characters of Spanish words.
QString OneMegabyteNote()
{
    static const char* const words[] = {"paciente", "camine",  "treinta", "minutos", "al",   "día",
                                        "reduzca",  "azúcar",  "de",      "las",     "bebidas", "cena",
                                        "temprano", "verduras", "agua",    "proteína", "y",    "sueño"};
    QStringList lines;
    std::size_t next = 0;
    for (int n = 0; n < 2000; ++n) {
        QString line;
        while (line.size() < 500) {
            line += QString::fromUtf8(words[next++ % std::size(words)]);
            line += u' ';
        }
        line.truncate(500);
        lines << line;
    }
    return lines.join(u'\n');
}

void Repaint_ReportWindowWith1MBNote(benchmark::State& state)
{
    QWidget* canvas = Workload->Window().findChild<TReportPreview*>(QStringLiteral("Preview"))->widget();
    canvas->resize(800, 880);
    QImage image(canvas->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        canvas->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pages"] = Workload->Window().PageCount();
}
BENCHMARK(Repaint_ReportWindowWith1MBNote)->Unit(benchmark::kMillisecond);

void Repaint_TextBlockHolding1MBNote(benchmark::State& state)
{
    auto* block = Workload->Window().findChild<TPRText*>(QStringLiteral("PRText1"));
    const QStringList shown = block->GetLines();
    block->SetLines(OneMegabyteNote().split(u'\n'));
    QImage image(block->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        block->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    block->SetLines(shown);
}
BENCHMARK(Repaint_TextBlockHolding1MBNote)->Unit(benchmark::kMillisecond);

void Compose_ReportWith1MBNote(benchmark::State& state)
{
    for (auto _ : state) {
        TForm2* window = ComposeReport(Workload->Form());
        window->hide();
        benchmark::DoNotOptimize(window->PageCount());
        delete window;
    }
}
BENCHMARK(Compose_ReportWith1MBNote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TReportWorkload workload("Ana", OneMegabyteNote());
    Workload = &workload;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Workload = nullptr;
    return 0;
}
