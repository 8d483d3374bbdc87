#include "progress_page.h"

#include "patient_report.h"
#include "ui_report_sheet.h"

#include "PReport.h"
#include "PatientRegister.h"

void AddEvolutionPage(TPatientReport& AReport, TPRItem* AChart)
{
    Ui::TReportSheet& r = AReport.Sheet();
    // The page's body goes where the assessment's text stands: below the header, above the
    // footers.
    const QRect body = r.PRText1->geometry();
    const int bottom = std::min(r.PRLabel4->y(), r.PRLabel5->y()) - 4;
    constexpr int headingHeight = 24;
    constexpr int gap = 4;

    auto* heading = new TPRLabel(r.PRLayoutPanel1);
    heading->setObjectName(QStringLiteral("PRProgressHeading"));
    heading->setGeometry(body.x(), body.y(), body.width(), headingHeight);
    heading->SetFontSize(14);
    heading->SetFontBold(true);
    heading->SetCaption(QStringLiteral("Evolución"));

    const int chartTop = body.y() + headingHeight + gap;
    AChart->setGeometry(body.x(), chartTop, body.width(), bottom - chartTop);

    // Items of the other pages are switched off while this one shows, and these while they do.
    const auto show = [heading, AChart](bool AShown) {
        heading->SetPrintable(AShown);
        AChart->SetPrintable(AShown);
    };
    show(false);
    AReport.AddPage(show);
}

void AddProgressPage(TPatientReport& AReport, std::vector<TProgressPoint> AVisits)
{
    if (AVisits.size() < 2)
        return;
    auto* chart = new TPRProgressChart(AReport.Sheet().PRLayoutPanel1);
    chart->setObjectName(QStringLiteral("PRProgressChart"));
    AddEvolutionPage(AReport, chart);
    chart->SetPoints(std::move(AVisits));
}

std::vector<TProgressPoint> ProgressPoints(const QList<TVisitSummary>& visits)
{
    std::vector<TProgressPoint> points;
    points.reserve(static_cast<std::size_t>(visits.size()));
    for (const TVisitSummary& visit : visits)
        points.push_back({visit.Moment, visit.Weight, visit.Bmi, visit.BmiClassText, visit.Thermogenesis, visit.Waist});
    return points;
}
