/*
 * Draws growth curves and a child's visits on a chart whose two axes are created once and reused.
 * SetGrowth replaces the series on each call, attaches the new ones to those axes and gathers
 * their bounds to set the ranges. Ages arrive in months and are plotted in years. FCurves keeps
 * the order of growth.Curves, and the legend step relies on that to find the Z of each marker.
 */
#include "growth_chart_view.h"

#include "PRCanvas.h"

#include <QCategoryAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QColor ScreenColor(TPdfColor color) { return PRColor(static_cast<std::uint32_t>(color)); }

}  // namespace

TGrowthChartView::TGrowthChartView(QWidget* parent)
    : QChartView(parent), FAgeAxis(new QCategoryAxis), FBmiAxis(new QValueAxis)
{
    setObjectName(u"GrowthChart"_s);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(260);
    QChart* chart = this->chart();
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    FAgeAxis->setTitleText(u"Edad (años)"_s);
    FAgeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    FBmiAxis->setTitleText(u"IMC"_s);
    FBmiAxis->setLabelFormat(u"%.3g"_s);
    chart->addAxis(FAgeAxis, Qt::AlignBottom);
    chart->addAxis(FBmiAxis, Qt::AlignLeft);
}

void TGrowthChartView::SetGrowth(const TChildGrowth& growth)
{
    QChart* chart = this->chart();
    // This deletes the old series, so pointers obtained earlier from ChildSeries() or Curves()
    // must not be used after a call.
    chart->removeAllSeries();
    FCurves.clear();
    chart->setTitle(growth.Title);

    // The bounds start inverted, so the first point sets all four, and without points xHi stays
    // below xLo.
    double xLo = 1e9, xHi = -1e9, yLo = 1e9, yHi = -1e9;
    const auto cover = [&](double x, double y) {
        xLo = std::min(xLo, x);
        xHi = std::max(xHi, x);
        yLo = std::min(yLo, y);
        yHi = std::max(yHi, y);
    };
    for (const TGrowthCurve& curve : growth.Curves) {
        auto* series = new QLineSeries;
        // Only positive values need a sign added: 2 gives "+2 DE", and -2 brings its own minus.
        series->setName(curve.Z == 0 ? u"Mediana"_s : (curve.Z > 0 ? u"+%1 DE"_s : u"%1 DE"_s).arg(curve.Z));
        series->setPen(QPen(ScreenColor(GrowthCurveColor(curve.Z)), curve.Z == 0 ? 2 : 1.5,
                            std::abs(curve.Z) == 1 ? Qt::DashLine : Qt::SolidLine));
        for (const QPointF& p : curve.Points) {
            series->append(p.x() / 12, p.y());
            cover(p.x() / 12, p.y());
        }
        // attachAxis works only on a series already in the chart, so addSeries comes first.
        chart->addSeries(series);
        series->attachAxis(FAgeAxis);
        series->attachAxis(FBmiAxis);
        FCurves.append(series);
    }
    FChild = new QLineSeries;
    FChild->setName(u"IMC del paciente"_s);
    FChild->setPen(QPen(ScreenColor(PROGRESS_WEIGHT_COLOR), 2.5));
    FChild->setPointsVisible(true);
    for (const TGrowthVisit& visit : growth.Visits) {
        // The negated comparison also drops NaN, and isfinite drops infinity; either would spoil
        // the ranges.
        if (!(visit.Bmi > 0) || !std::isfinite(visit.Bmi))
            continue;
        FChild->append(visit.AgeMonths / 12, visit.Bmi);
        cover(visit.AgeMonths / 12, visit.Bmi);
    }
    chart->addSeries(FChild);
    FChild->attachAxis(FAgeAxis);
    FChild->attachAxis(FBmiAxis);
    // Without points, or with all of them at one age, the axes keep their earlier range and
    // labels.
    if (xHi > xLo) {
        FAgeAxis->setRange(xLo, xHi);
        // Old categories go first, since append ignores a repeated label or a value not above the
        // last one.
        for (const QString& label : FAgeAxis->categoriesLabels())
            FAgeAxis->remove(label);
        const TAgeAxisTicks ticks = AgeAxisTicks(xLo * 12, xHi * 12);
        for (const auto& [months, label] : ticks.Ticks)
            FAgeAxis->append(label, months / 12.0);
        FAgeAxis->setTitleText(ticks.Title);
        // Leaves at least half a unit around the data: 13.2 to 24.1 gives 12 to 25, which
        // applyNiceNumbers may then adjust.
        FBmiAxis->setRange(std::floor(yLo - 0.5), std::ceil(yHi + 0.5));
        FBmiAxis->applyNiceNumbers();
    }
    // Mediana, +-1, +-2, +-3: one legend entry per pair is enough.
    const QList<QLegendMarker*> markers = chart->legend()->markers();
    for (QLegendMarker* marker : markers) {
        const auto* series = qobject_cast<QLineSeries*>(marker->series());
        // The child's series is not in FCurves, so it gives -1 and its marker keeps its name.
        const int at = static_cast<int>(FCurves.indexOf(const_cast<QLineSeries*>(series)));
        if (at >= 0 && growth.Curves[static_cast<std::size_t>(at)].Z < 0)
            marker->setVisible(false);
        else if (at >= 0 && growth.Curves[static_cast<std::size_t>(at)].Z > 0)
            marker->setLabel(u"±%1 DE"_s.arg(growth.Curves[static_cast<std::size_t>(at)].Z));
    }
}
