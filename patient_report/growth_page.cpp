#include "growth_page.h"

#include "child_growth.h"
#include "progress_page.h"
#include "patient_report.h"
#include "ui_report_sheet.h"

#include "PReport.h"
#include "PatientRegister.h"

using namespace Qt::StringLiterals;

void AddPatientProgressPage(TPatientReport& AReport, const TPatientRegister& ARegister, qint64 APatientId,
                            std::optional<QDateTime> AUpTo)
{
    QList<TVisitSummary> visits = ARegister.Visits(APatientId);
    // A report of an earlier visit tells nothing of what came after it.
    if (AUpTo)
        visits.removeIf([&AUpTo](const TVisitSummary& visit) { return visit.Moment > *AUpTo; });
    if (const std::optional<TPatient> patient = ARegister.Patient(APatientId)) {
        if (std::optional<TChildGrowth> growth = ChildGrowth(*patient, visits, QLocale::system())) {
            AddGrowthPage(AReport, std::move(*growth));
            return;
        }
    }
    AddProgressPage(AReport, ProgressPoints(visits));
}

void AddGrowthPage(TPatientReport& AReport, TChildGrowth AGrowth)
{
    if (AGrowth.Visits.size() < 2)
        return;
    Ui::TReportSheet& r = AReport.Sheet();
    // Where the assessment's text stands: below the header, above the footers.
    const QRect body = r.PRText1->geometry();
    const int bottom = std::min(r.PRLabel4->y(), r.PRLabel5->y()) - 4;
    constexpr int headingHeight = 24;
    constexpr int gap = 4;

    auto* heading = new TPRLabel(r.PRLayoutPanel1);
    heading->setObjectName(u"PRProgressHeading"_s);
    heading->setGeometry(body.x(), body.y(), body.width(), headingHeight);
    heading->SetFontSize(14);
    heading->SetFontBold(true);
    heading->SetCaption(u"Evolución"_s);

    auto* chart = new TPRGrowthChart(r.PRLayoutPanel1);
    chart->setObjectName(u"PRGrowthChart"_s);
    const int chartTop = body.y() + headingHeight + gap;
    chart->setGeometry(body.x(), chartTop, body.width(), bottom - chartTop);
    chart->SetChartHeight(std::min(360, (bottom - chartTop) * 2 / 3));
    chart->SetTitle(AGrowth.Title);
    chart->SetGrowth(std::move(AGrowth.Curves), std::move(AGrowth.Visits));

    const auto show = [heading, chart](bool AShown) {
        heading->SetPrintable(AShown);
        chart->SetPrintable(AShown);
    };
    show(false);
    AReport.AddPage(show);
}
