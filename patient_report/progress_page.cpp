/*
 * Builds the evolution page on the report's sheet and prepares what it shows. AddEvolutionPage is
 * the shared frame: heading, a chart made by the caller, an optional line about weight, and the
 * body that switches them on and off. AddProgressPage supplies the adult's chart, while
 * ProgressPoints and WeightChangeText derive its data and its sentence from the register's visits.
 */
#include "progress_page.h"

#include "patient_report.h"
#include "ui_report_sheet.h"

#include "method_texts.h"
#include "report_layout.h"

#include "PRDates.h"
#include "PReport.h"
#include "number_text.h"

#include <cmath>

using namespace Qt::StringLiterals;
#include "PatientRegister.h"

void AddEvolutionPage(TPatientReport& AReport, TPRItem* AChart, const QString& AChange)
{
    Ui::TReportSheet& r = AReport.Sheet();
    // The page's body goes where the assessment's text stands: below the header, above the
    // footers.
    const QRect body = r.PRText1->geometry();
    // The two footers may stand at different heights, so the higher one sets the limit, less 4 of
    // margin.
    int bottom = std::min(r.PRLabel4->y(), r.PRLabel5->y()) - 4;
    constexpr int headingHeight = 24;
    constexpr int gap = 4;

    auto* heading = new TPRLabel(r.PRLayoutPanel1);
    heading->setObjectName(QStringLiteral("PRProgressHeading"));
    heading->setGeometry(body.x(), body.y(), body.width(), headingHeight);
    heading->SetFontSize(14);
    heading->SetFontBold(true);
    heading->SetCaption(QStringLiteral("Evolución"));

    // The change of weight, one line under the chart.
    TPRLabel* change = nullptr;
    if (!AChange.isEmpty()) {
        constexpr int changeHeight = 14;
        change = new TPRLabel(r.PRLayoutPanel1);
        change->setObjectName(QStringLiteral("PRWeightChange"));
        change->SetFontSize(10);
        change->setGeometry(body.x(), bottom - changeHeight, body.width(), changeHeight);
        SetFittedCaption(*change, AChange);
        // The line of text takes its strip first and the chart gets what remains: 14 of height
        // plus the gap of 4 raise the bottom by 18. Hence the chart's geometry is set only after
        // this block.
        bottom -= changeHeight + gap;
    }

    const int chartTop = body.y() + headingHeight + gap;
    AChart->setGeometry(body.x(), chartTop, body.width(), bottom - chartTop);

    // Items of the other pages are switched off while this one shows, and these while they do.
    const auto show = [heading, AChart, change](bool AShown) {
        heading->SetPrintable(AShown);
        AChart->SetPrintable(AShown);
        if (change)
            change->SetPrintable(AShown);
    };
    // Has to come before AddPage. The first page of a report is shown at once by AddPage, so
    // hiding afterwards would blank it; a later page stays hidden until ShowPage reaches it.
    show(false);
    AReport.AddPage(show);
}

void AddProgressPage(TPatientReport& AReport, std::vector<TProgressPoint> AVisits, const QString& AChange)
{
    if (AVisits.size() < 2)
        return;
    auto* chart = new TPRProgressChart(AReport.Sheet().PRLayoutPanel1);
    chart->setObjectName(QStringLiteral("PRProgressChart"));
    AddEvolutionPage(AReport, chart, AChange);
    chart->SetPoints(std::move(AVisits));
}

QString WeightChangeText(const QList<TVisitSummary>& visits)
{
    if (visits.size() < 2)
        return {};
    // Relies on the visits running from oldest to newest: the back is the latest and the front the
    // first.
    const TVisitSummary& last = visits.back();
    const auto signedText = [](double value) {
        // The sign is chosen from the rounded value, so a loss of 0.04 kg reads "0,0" and not
        // "−0,0". The digits come from the absolute value because the sign is already written.
        const double shown = RoundedForDisplay(value, 1);
        return (shown < 0 ? u"−"_s : shown > 0 ? u"+"_s : QString()) + DecimalText(std::fabs(shown), 1);
    };
    const auto since = [&](const TVisitSummary& from, const QString& label) {
        const double kg = last.Weight - from.Weight;
        QString text = label + u" ("_s + SpanishDate(from.Moment.date()) + u"): "_s + signedText(kg) + u" kg"_s;
        // A starting weight of zero would divide by zero, so the percentage is dropped. From 80 to
        // 76 kg the text gives −4,0 kg and −5,0 %.
        if (from.Weight > 0)
            text += u" ("_s + signedText(100 * kg / from.Weight) + u" %)"_s;
        return text;
    };
    // With two visits the previous one is also the first, and the longer sentence would say the
    // same thing twice.
    if (visits.size() == 2)
        return u"Cambio de peso "_s + since(visits.front(), u"desde la primera visita"_s);
    return u"Cambio de peso "_s + since(visits[visits.size() - 2], u"desde la visita anterior"_s) + u" · "_s +
           since(visits.front(), u"desde la primera"_s);
}

std::vector<TProgressPoint> ProgressPoints(const QList<TVisitSummary>& visits)
{
    // The values below are matched by position, so their order must follow TProgressPoint's.
    std::vector<TProgressPoint> points;
    points.reserve(static_cast<std::size_t>(visits.size()));
    for (const TVisitSummary& visit : visits)
        points.push_back({visit.Moment, visit.Weight, visit.Bmi, visit.BmiClassText, visit.Thermogenesis, visit.Waist});
    return points;
}
