// A patient's progress on screen: weight and body-mass index over the visit dates, with the BMI
// classes shaded behind them, and the waist on a chart of its own under them, in the colours of
// the report's progress page.
#pragma once

#include "PRProgressChart.h"
#include "progress_page.h"

#include <QChartView>
#include <QList>

#include <vector>

class QAreaSeries;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;


class TProgressChartView : public QChartView {
    Q_OBJECT
public:
    explicit TProgressChartView(QWidget* parent = nullptr);

    // The visits to show, in any order. Without any, the chart says so and shows no axes.
    void SetPoints(std::vector<TProgressPoint> points);
    const std::vector<TProgressPoint>& Points() const { return FPoints; }

    QLineSeries* WeightSeries() const { return FWeight; }
    QLineSeries* BmiSeries() const { return FBmi; }
    QDateTimeAxis* TimeAxis() const { return FTimeAxis; }
    QValueAxis* WeightAxis() const { return FWeightAxis; }
    QValueAxis* BmiAxis() const { return FBmiAxis; }
    // The classes the BMI axis reaches, lowest first.
    const QList<QAreaSeries*>& Bands() const { return FBands; }

private:
    void AddBands(qreal timeLo, qreal timeHi);

    std::vector<TProgressPoint> FPoints;
    QDateTimeAxis* FTimeAxis;
    QValueAxis* FWeightAxis;
    QValueAxis* FBmiAxis;
    QLineSeries* FWeight = nullptr;
    QLineSeries* FBmi = nullptr;
    QList<QAreaSeries*> FBands;
};

// The waist over the visit dates, on the same dates as the weight's chart; empty unless two
// visits or more have a waist (ChartsWaist), and then the window hides it.
class TWaistChartView : public QChartView {
    Q_OBJECT
public:
    explicit TWaistChartView(QWidget* parent = nullptr);

    // The visits to show, in any order.
    void SetPoints(std::vector<TProgressPoint> points);

    QLineSeries* WaistSeries() const { return FWaist; }
    QDateTimeAxis* TimeAxis() const { return FTimeAxis; }
    QValueAxis* WaistAxis() const { return FWaistAxis; }

private:
    QDateTimeAxis* FTimeAxis;
    QValueAxis* FWaistAxis;
    QLineSeries* FWaist;
};
