// What one report costs, next to what deflating its logo costs on the same machine in the same
// run. The logo's samples must be deflated at level 9 for every document, so that deflate is the
// floor of one report; "x_zlib" on a report benchmark is its time in units of that floor, both
// taken as CPU time of the benchmark thread, which other load on the machine disturbs least.
//
//   ZlibAlone_LogoSamples              zlib alone: the logo's 179955 RGB sample bytes, level 9
//   ReportPages_SavedToMemory/N        the worked-example report page printed N times through the
//                                      report driver into one document, saved into memory
//   ReportPages_FallbackName/1         the same one-page report for the patient "Ευφροσύνη
//                                      Παναγιωτοπούλου-Χατζή", whose twenty distinct letters
//                                      beyond Windows-1252 come from an embedded font subset;
//                                      "x_worked_example" is its time in units of
//                                      ReportPages_SavedToMemory/1 of the same run, "added_bytes"
//                                      what its file holds beyond the worked example's
//   ReportPages_ShapedName/<script>    the same for an Arabic name ("محمد عبد الله الفلاني", right
//                                      to left, joined letters) and a Devanagari one ("अमित
//                                      शर्मा", conjuncts and vowel signs): the line reordered and
//                                      shaped with HarfBuzz, measured and written
//   TextWidth_TextBlock37Lines         TextWidth of each of the 37 lines of a full text block
//   MultilineTextRect_TextBlock37Lines the 37-line block laid out and written into a page
//   CreatePdfImage_Logo                the picture item's conversion of the logo into an image
//                                      XObject (QImage adapter and the "Pdf-Bitmap" creator)
//
// The report window is built once, before any benchmark runs.
#include "report_workload.h"

#include "application.h"
#include "QtPicture.h"

#include "PdfCanvas.h"
#include "PdfXref.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

TReportWorkload* Workload = nullptr;
TReportWorkload* FallbackNameWorkload = nullptr;
constexpr const char* kFallbackName = "Ευφροσύνη Παναγιωτοπούλου-Χατζή";
constexpr const char* kArabicName = "محمد عبد الله الفلاني";
constexpr const char* kDevanagariName = "अमित शर्मा";
TReportWorkload* ArabicNameWorkload = nullptr;
TReportWorkload* DevanagariNameWorkload = nullptr;
// Seconds per deflate of the logo, measured by ZlibAlone_LogoSamples earlier in this run.
double ZlibSeconds = 0;
// Seconds and file size of the one-page worked example, measured by ReportPages_SavedToMemory/1.
double WorkedPageSeconds = 0;
double WorkedPageBytes = 0;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The logo's samples exactly as the image object holds them before they are written.
std::string LogoSamples()
{
    TPdfXref xref;
    const auto image =
        CreatePdfImage(TQtPicture(Workload->Logo().Picture().Image), "Pdf-Bitmap", &xref);
    return image->Stream().Bytes();
}

// The text block filled to the 37 lines it holds at size 12 with leading 14: the worked
// example's nine result lines, repeated.
QStringList TextBlock37Lines()
{
    const QStringList& lines = Workload->TextBlock().GetLines();
    QStringList block;
    for (int i = 0; block.size() < 37; ++i)
        block += lines[i % 9];
    return block;
}

void ZlibAlone_LogoSamples(benchmark::State& state)
{
    const std::string samples = LogoSamples();
    if (samples.size() != 179955)
        state.SkipWithError("the logo does not have 179955 sample bytes");
    // zlib at its quickest, as the writer uses it: one level-9 stream in the zlib format, set up
    // once and reset for every deflate, writing into a buffer of the bound size.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<Bytef> target(deflateBound(&stream, static_cast<uLong>(samples.size())));
    const double start = ThreadSeconds();
    for (auto _ : state) {
        deflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(samples.data()));
        stream.avail_in = static_cast<uInt>(samples.size());
        stream.next_out = target.data();
        stream.avail_out = static_cast<uInt>(target.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("deflate did not finish");
        benchmark::DoNotOptimize(stream.total_out);
    }
    ZlibSeconds = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
    deflateEnd(&stream);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(samples.size()));
}
BENCHMARK(ZlibAlone_LogoSamples)->Unit(benchmark::kMillisecond);

// Prints the workload's report `pages` times per iteration; the CPU seconds per iteration and the
// file size come back, and the zlib ratio and the size are reported.
std::pair<double, double> PrintReports(benchmark::State& state, TReportWorkload& workload, int pages)
{
    std::size_t size = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        TPdfMemoryStream out;
        workload.PrintIntoMemory(pages, out);
        size = out.Size();
        benchmark::DoNotOptimize(out.Data());
    }
    const double seconds = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
    if (ZlibSeconds > 0)
        state.counters["x_zlib"] = seconds / ZlibSeconds;
    state.counters["file_bytes"] = static_cast<double>(size);
    return {seconds, static_cast<double>(size)};
}

void ReportPages_SavedToMemory(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const auto [seconds, bytes] = PrintReports(state, *Workload, pages);
    if (pages == 1) {
        WorkedPageSeconds = seconds;
        WorkedPageBytes = bytes;
    }
}
BENCHMARK(ReportPages_SavedToMemory)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void ReportPages_FallbackName(benchmark::State& state)
{
    const auto [seconds, bytes] = PrintReports(state, *FallbackNameWorkload, 1);
    if (WorkedPageSeconds > 0) {
        state.counters["x_worked_example"] = seconds / WorkedPageSeconds;
        state.counters["added_bytes"] = bytes - WorkedPageBytes;
    }
}
BENCHMARK(ReportPages_FallbackName)->Arg(1)->Unit(benchmark::kMillisecond);

void ReportPages_ShapedName(benchmark::State& state, TReportWorkload** workload)
{
    const auto [seconds, bytes] = PrintReports(state, **workload, 1);
    if (WorkedPageSeconds > 0) {
        state.counters["x_worked_example"] = seconds / WorkedPageSeconds;
        state.counters["added_bytes"] = bytes - WorkedPageBytes;
    }
}
BENCHMARK_CAPTURE(ReportPages_ShapedName, arabic, &ArabicNameWorkload)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReportPages_ShapedName, devanagari, &DevanagariNameWorkload)->Unit(benchmark::kMillisecond);

void TextWidth_TextBlock37Lines(benchmark::State& state)
{
    std::vector<std::string> lines;
    for (const QString& line : TextBlock37Lines())
        lines.push_back(line.toStdString());
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    TPdfCanvas* canvas = doc.GetCanvas();
    canvas->SetFont("Arial", 12);
    for (auto _ : state) {
        float total = 0;
        for (const std::string& line : lines)
            total += canvas->TextWidth(line);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 37);
}
BENCHMARK(TextWidth_TextBlock37Lines)->Unit(benchmark::kMicrosecond);

void MultilineTextRect_TextBlock37Lines(benchmark::State& state)
{
    // The block's text as the text item hands it over: lines joined by CR LF.
    QString joined;
    for (const QString& line : TextBlock37Lines())
        joined += line + QStringLiteral("\r\n");
    const std::string text = joined.trimmed().toStdString();
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    TPdfCanvas* canvas = doc.GetCanvas();
    canvas->SetFont("Arial", 12);
    canvas->SetLeading(14);
    // PRText1's rectangle on the 842-point page, in PDF coordinates.
    const TPdfRect rect{96, 842 - 128, 680, 842 - 653};
    for (auto _ : state) {
        canvas->Contents()->Stream().Clear();
        canvas->MultilineTextRect(rect, text, false);
    }
    state.counters["content_bytes"] = static_cast<double>(canvas->Contents()->Stream().Size());
}
BENCHMARK(MultilineTextRect_TextBlock37Lines)->Unit(benchmark::kMicrosecond);

void CreatePdfImage_Logo(benchmark::State& state)
{
    const QImage& logo = Workload->Logo().Picture().Image;
    TPdfXref xref;
    for (auto _ : state) {
        auto image = CreatePdfImage(TQtPicture(logo), "Pdf-Bitmap", &xref);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(CreatePdfImage_Logo)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TReportWorkload workload;
    TReportWorkload fallbackName(kFallbackName);
    TReportWorkload arabicName(kArabicName);
    TReportWorkload devanagariName(kDevanagariName);
    Workload = &workload;
    FallbackNameWorkload = &fallbackName;
    ArabicNameWorkload = &arabicName;
    DevanagariNameWorkload = &devanagariName;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Workload = nullptr;
    FallbackNameWorkload = nullptr;
    return 0;
}
