/*
 * Chooses which chart stands on the evolution page and puts it there. The visits are first cut at
 * the given moment, so the chart and the weight-change line describe the same ones; a patient with
 * growth data takes the growth path, anyone else the progress chart. Both paths add no page for
 * fewer than two visits.
 */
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
            AddGrowthPage(AReport, std::move(*growth), WeightChangeText(visits));
            return;
        }
    }
    AddProgressPage(AReport, ProgressPoints(visits), WeightChangeText(visits));
}

void AddGrowthPage(TPatientReport& AReport, TChildGrowth AGrowth, const QString& AChange)
{
    if (AGrowth.Visits.size() < 2)
        return;
    auto* chart = new TPRGrowthChart(AReport.Sheet().PRLayoutPanel1);
    chart->setObjectName(u"PRGrowthChart"_s);
    AddEvolutionPage(AReport, chart, AChange);
    // Must follow AddEvolutionPage, which gives the chart its geometry. Two thirds of that height
    // go to the curves, at most 360: a height of 450 gives 300, one of 600 stops at 360.
    chart->SetChartHeight(std::min(360, chart->height() * 2 / 3));
    chart->SetTitle(AGrowth.Title);
    chart->SetGrowth(std::move(AGrowth.Curves), std::move(AGrowth.Visits));
}
