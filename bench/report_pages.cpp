// report_pages N OUTFILE: prints the worked-example report page N times into one document through
// the report driver and writes it to OUTFILE, once, on the offscreen platform with no window
// shown. Timing the whole process compares this writer with others on equal terms, for example
//   /usr/bin/time -v report_pages 1000 /tmp/report.pdf
#include "report_workload.h"

#include "application.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv)
{
    int pages = 0;
    const std::string_view count = argc == 3 ? std::string_view(argv[1]) : std::string_view();
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), pages);
    if (argc != 3 || error != std::errc() || end != count.data() + count.size() || pages < 1) {
        std::fprintf(stderr, "usage: %s N OUTFILE   (N >= 1 report pages into one PDF file)\n", argv[0]);
        return 2;
    }

    UseOffscreenPlatform();
    TApplication app(argc, argv);
    try {
        TReportWorkload workload;
        workload.PrintIntoFile(pages, argv[2]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "report_pages: %s\n", failure.what());
        return 1;
    }
    return 0;
}
