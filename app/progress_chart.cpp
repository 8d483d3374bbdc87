#include "progress_chart.h"

#include "PatientRegister.h"

#include <QAreaSeries>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QColor ScreenColor(TPdfColor color) { return PRColor(static_cast<std::uint32_t>(color)); }

QLineSeries* SeriesLine(const QString& name, TPdfColor color, Qt::PenStyle style)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(ScreenColor(color), 2, style);
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

// A value axis with round labels that covers [min, max].
void SetNiceRange(QValueAxis* axis, double min, double max)
{
    axis->setRange(min, max);
    axis->applyNiceNumbers();
}

// The visit dates' axis, the same on both charts.
void SetUpTimeAxis(QDateTimeAxis* axis)
{
    // The year in four digits, whatever the session's locale, as the report writes dates.
    axis->setFormat(QStringLiteral("d/M/yyyy"));
    axis->setTickCount(6);
    axis->setTitleText(QStringLiteral("Fecha de la visita"));
}

// From before the first visit to after the last, as the report's chart; with the time of day
// beside the dates once six ticks would be less than a day apart, as the report writes them too,
// and then four ticks, so that the longer labels keep their room.
std::pair<double, double> SetTimeRange(QDateTimeAxis* axis, const QDateTime& first, const QDateTime& last)
{
    constexpr double kMsPerDay = 24.0 * 60 * 60 * 1000;
    const auto range = ProgressTimeRange(first, last);
    axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(range.first)),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(range.second)));
    const bool withTime = (range.second - range.first) / 5 < kMsPerDay;
    axis->setFormat(withTime ? QStringLiteral("d/M/yyyy H:mm") : QStringLiteral("d/M/yyyy"));
    axis->setTickCount(withTime ? 4 : 6);
    return range;
}

// The visits both charts draw (a moment, a weight and a BMI), oldest first.
std::vector<TProgressPoint> ChartedInOrder(std::vector<TProgressPoint> points)
{
    std::erase_if(points, [](const TProgressPoint& p) {
        return !p.Moment.isValid() || !std::isfinite(p.Weight) || !std::isfinite(p.Bmi);
    });
    std::stable_sort(points.begin(), points.end(),
                     [](const TProgressPoint& l, const TProgressPoint& r) { return l.Moment < r.Moment; });
    return points;
}

void SetUpChart(QChartView* view)
{
    view->setRenderHint(QPainter::Antialiasing);
    QChart* chart = view->chart();
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
}

} // namespace

TProgressChartView::TProgressChartView(QWidget* parent)
    : QChartView(parent), FTimeAxis(new QDateTimeAxis), FWeightAxis(new QValueAxis), FBmiAxis(new QValueAxis)
{
    setObjectName(QStringLiteral("ProgressChart"));
    setMinimumHeight(260);
    SetUpChart(this);
    QChart* chart = this->chart();
    SetUpTimeAxis(FTimeAxis);
    FWeightAxis->setTitleText(QStringLiteral("Peso (kg)"));
    FWeightAxis->setLabelFormat(QStringLiteral("%.4g"));
    FBmiAxis->setTitleText(QStringLiteral("IMC"));
    FBmiAxis->setLabelFormat(QStringLiteral("%.4g"));
    // The weight's grid alone: two grids of different steps would cross each other.
    FBmiAxis->setGridLineVisible(false);
    chart->addAxis(FTimeAxis, Qt::AlignBottom);
    chart->addAxis(FWeightAxis, Qt::AlignLeft);
    chart->addAxis(FBmiAxis, Qt::AlignRight);
    SetPoints({});
}

void TProgressChartView::SetPoints(std::vector<TProgressPoint> points)
{
    FPoints = ChartedInOrder(std::move(points));

    // Rebuilt whole: the bands must lie under the lines, and series draw in the order they
    // were added.
    QChart* chart = this->chart();
    chart->removeAllSeries();
    FBands.clear();
    FWeight = SeriesLine(QStringLiteral("Peso (kg)"), PROGRESS_WEIGHT_COLOR, Qt::SolidLine);
    FBmi = SeriesLine(QStringLiteral("IMC"), PROGRESS_BMI_COLOR, Qt::DashLine);

    const bool empty = FPoints.empty();
    chart->setTitle(empty ? QStringLiteral("No hay visitas que mostrar.") : QString());
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(FTimeAxis), static_cast<QAbstractAxis*>(FWeightAxis),
                                static_cast<QAbstractAxis*>(FBmiAxis)})
        axis->setVisible(!empty);
    if (!empty) {
        const auto [timeLo, timeHi] = SetTimeRange(FTimeAxis, FPoints.front().Moment, FPoints.back().Moment);
        const auto [weightMin, weightMax] = std::minmax_element(
            FPoints.begin(), FPoints.end(), [](const auto& l, const auto& r) { return l.Weight < r.Weight; });
        const auto [bmiMin, bmiMax] = std::minmax_element(FPoints.begin(), FPoints.end(),
                                                          [](const auto& l, const auto& r) { return l.Bmi < r.Bmi; });
        SetNiceRange(FWeightAxis, weightMin->Weight - 1, weightMax->Weight + 1);
        SetNiceRange(FBmiAxis, bmiMin->Bmi - 1.5, bmiMax->Bmi + 1.5);
        AddBands(timeLo, timeHi);
        for (const TProgressPoint& p : FPoints) {
            const auto x = static_cast<qreal>(p.Moment.toMSecsSinceEpoch());
            FWeight->append(x, p.Weight);
            FBmi->append(x, p.Bmi);
        }
    }
    chart->addSeries(FWeight);
    FWeight->attachAxis(FTimeAxis);
    FWeight->attachAxis(FWeightAxis);
    chart->addSeries(FBmi);
    FBmi->attachAxis(FTimeAxis);
    FBmi->attachAxis(FBmiAxis);
    for (QLegendMarker* marker : chart->legend()->markers())
        marker->setVisible(!empty);
}

void TProgressChartView::AddBands(qreal timeLo, qreal timeHi)
{
    const QLocale locale;
    for (const TBmiBand& band : BMI_BANDS) {
        const double from = std::max(band.From, FBmiAxis->min());
        const double to = std::min(band.To, FBmiAxis->max());
        if (!(to > from))
            continue;
        auto* area = new QAreaSeries;
        auto* upper = new QLineSeries(area);
        auto* lower = new QLineSeries(area);
        upper->append({{timeLo, to}, {timeHi, to}});
        lower->append({{timeLo, from}, {timeHi, from}});
        area->setUpperSeries(upper);
        area->setLowerSeries(lower);
        area->setName(BmiBandLabel(band, locale));
        area->setBrush(ScreenColor(band.Color));
        area->setPen(Qt::NoPen);
        chart()->addSeries(area);
        area->attachAxis(FTimeAxis);
        area->attachAxis(FBmiAxis);
        FBands.append(area);
    }
}

TWaistChartView::TWaistChartView(QWidget* parent)
    : QChartView(parent), FTimeAxis(new QDateTimeAxis), FWaistAxis(new QValueAxis),
      FWaist(SeriesLine(QStringLiteral("Cintura (cm)"), PROGRESS_WAIST_COLOR, Qt::SolidLine))
{
    setObjectName(QStringLiteral("WaistChart"));
    setMinimumHeight(170);
    SetUpChart(this);
    QChart* chart = this->chart();
    // The axis names it; a legend of one line would only take room.
    chart->legend()->hide();
    SetUpTimeAxis(FTimeAxis);
    FWaistAxis->setTitleText(QStringLiteral("Cintura (cm)"));
    FWaistAxis->setLabelFormat(QStringLiteral("%.4g"));
    chart->addAxis(FTimeAxis, Qt::AlignBottom);
    chart->addAxis(FWaistAxis, Qt::AlignLeft);
    chart->addSeries(FWaist);
    FWaist->attachAxis(FTimeAxis);
    FWaist->attachAxis(FWaistAxis);
}

void TWaistChartView::SetPoints(std::vector<TProgressPoint> points)
{
    FWaist->clear();
    points = ChartedInOrder(std::move(points));
    if (!ChartsWaist(points))
        return;
    // The dates of every visit, as the weight's chart above has them, so the two line up.
    SetTimeRange(FTimeAxis, points.front().Moment, points.back().Moment);
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const TProgressPoint& p : points) {
        if (!p.Waist || !std::isfinite(*p.Waist))
            continue;
        FWaist->append(static_cast<qreal>(p.Moment.toMSecsSinceEpoch()), *p.Waist);
        lo = std::min(lo, *p.Waist);
        hi = std::max(hi, *p.Waist);
    }
    // A short chart: at most four steps of a round size, so that every label has room.
    lo -= 1;
    hi += 1;
    const double step = RoundStep(lo, hi, 4);
    FWaistAxis->setTickType(QValueAxis::TicksDynamic);
    FWaistAxis->setTickAnchor(std::floor(lo / step) * step);
    FWaistAxis->setTickInterval(step);
    FWaistAxis->setRange(std::floor(lo / step) * step, std::ceil(hi / step) * step);
}
