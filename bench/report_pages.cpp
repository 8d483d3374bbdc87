// report_pages [--whole] N OUTFILE: prints the worked-example report page N times into one
// document through the report driver and writes it to OUTFILE, once, on the offscreen platform
// with no window shown. The document is streamed from the first page (written page by page and
// put in place when complete); --whole keeps it in memory and saves it at the end, as a report of
// up to 50 pages is saved. Timing the whole process compares this writer with others on equal
// terms, for example
//   /usr/bin/time -v report_pages 1000 /tmp/report.pdf
#include "report_workload.h"

#include "application.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv)
{
    const bool whole = argc > 1 && std::string_view(argv[1]) == "--whole";
    const int first = whole ? 2 : 1;
    int pages = 0;
    const std::string_view count = argc == first + 2 ? std::string_view(argv[first]) : std::string_view();
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), pages);
    if (argc != first + 2 || error != std::errc() || end != count.data() + count.size() || pages < 1) {
        std::fprintf(stderr,
                     "usage: %s [--whole] N OUTFILE   (N >= 1 report pages into one PDF file, streamed unless"
                     " --whole)\n",
                     argv[0]);
        return 2;
    }

    UseOffscreenPlatform();
    TApplication app(argc, argv);
    try {
        TReportWorkload workload;
        workload.Driver().SetStreamAfterPages(whole ? -1 : 0);
        workload.PrintIntoFile(pages, argv[first + 1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "report_pages: %s\n", failure.what());
        return 1;
    }
    return 0;
}
