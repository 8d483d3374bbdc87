// The report settings a test runs under, put back as they were when the scope ends. A test
// program starts with fresh settings (a new installation: A4 and corrected texts); tests of the
// original layout choose its paper and texts with DesignReportSettings().
#pragma once

#include "register_settings.h"
#include "current_report_settings.h"

#include <QSizeF>

class ReportSettingsScope {
public:
    explicit ReportSettingsScope(const TReportSettings& settings) : FSaved(CurrentReportSettings())
    {
        SaveReportSettings(*UserSettings(), settings);
    }
    ~ReportSettingsScope() { SaveReportSettings(*UserSettings(), FSaved); }
    ReportSettingsScope(const ReportSettingsScope&) = delete;
    ReportSettingsScope& operator=(const ReportSettingsScope&) = delete;

private:
    TReportSettings FSaved;
};

inline TReportSettings DesignReportSettings()
{
    TReportSettings settings;
    settings.Paper = TReportPaper::Design;
    settings.Texts = TReportTexts::Design;
    return settings;
}

// Each paper of the report with its page as pdfinfo names it and its size in points.
struct ReportPaperPage {
    TReportPaper Paper;
    const char* PageSize;
    QSizeF Page;
};
inline constexpr ReportPaperPage kReportPapers[] = {
    {TReportPaper::A4, "595 x 842 pts (A4)", {595, 842}},
    {TReportPaper::Letter, "612 x 792 pts (letter)", {612, 792}},
    {TReportPaper::Design, "760 x 842 pts", {760, 842}},
};
