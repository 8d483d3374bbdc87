// A child's progress: BMI-for-age over the child's age, drawn over the reference's SD curves, and
// a table of the visits with z-score and class. The app hands it numbers and texts only; the
// drawing is printed as vectors and previewed on screen from the same layout as the progress chart.
#pragma once

#include "PRProgressChart.h"

#include <QDateTime>
#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

// One SD line of the reference: x the age in months, y the BMI.
struct TGrowthCurve {
    int Z = 0;  // -3 ... +3
    std::vector<QPointF> Points;
};

// One visit of the child as the chart and the table show it.
struct TGrowthVisit {
    QDateTime Moment;
    double AgeMonths = 0;
    double Weight = 0;   // kg
    double Bmi = 0;
    QString AgeText;     // "8 años y 3 meses"
    QString HeightText;  // "128 de pie", "74 acostado", "128" when the position was not given
    QString ZText;       // "1,17", empty when none
    QString Category;    // the BMI-for-age class, or why there is none
};

class TPRGrowthChart : public TPRProgressChart {
    Q_OBJECT
public:
    explicit TPRGrowthChart(QWidget* AOwner = nullptr);

    // The curves and visits to draw, visits in any order (kept oldest first). The x range is the
    // span the curves and visits cover.
    void SetGrowth(std::vector<TGrowthCurve> ACurves, std::vector<TGrowthVisit> AVisits);
    const std::vector<TGrowthCurve>& Curves() const { return FCurves; }
    const std::vector<TGrowthVisit>& Visits() const { return FVisits; }
    // "IMC para la edad (OMS 2007)": the title above the chart.
    void SetTitle(const QString& Value);

    TProgressChartLayout Layout(TPdfCanvas* AMeasure) const override;

private:
    std::vector<TGrowthCurve> FCurves;
    std::vector<TGrowthVisit> FVisits;
    QString FTitle;
};

// The ticks of a growth chart's age axis over a span in months: on whole months, every 1, 2, 3 or
// 6 months or every 1, 2, 5 or 10 years (the smallest step leaving at most six intervals), written
// as years and months where the steps are months ("7 a 9 m", "8 a", "3 m") and as whole years
// otherwise; with the axis title that goes with them. The page and the screen share them.
struct TAgeAxisTicks {
    std::vector<std::pair<int, QString>> Ticks;  // months, label
    QString Title;                               // "Edad (años y meses)" or "Edad (años)"
};
TAgeAxisTicks AgeAxisTicks(double loMonths, double hiMonths);

// The colour of an SD line: the median green, +-1 orange, +-2 red, +-3 black, as WHO's charts.
TPdfColor GrowthCurveColor(int z);
