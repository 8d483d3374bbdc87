// A patient's progress over visits: weight and body-mass index over the visit dates, the BMI
// class bands shaded behind them, the waist below them once two visits have one, and a table of
// the visits. Printed as vector drawing and
// previewed on screen from one computed layout.
#pragma once

#include "PRChartAxis.h"
#include "PRPage.h"
#include "PdfCanvas.h"

#include <QDateTime>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr TPdfColor ProgressColor(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

inline constexpr TPdfColor PROGRESS_WEIGHT_COLOR = ProgressColor(31, 119, 180);
inline constexpr TPdfColor PROGRESS_BMI_COLOR = ProgressColor(200, 55, 45);
inline constexpr TPdfColor PROGRESS_WAIST_COLOR = ProgressColor(46, 139, 87);

// The charts' fonts on paper, and the dash of the BMI line, which stays apart from the weight's
// on a page printed in grey.
inline constexpr const char* PROGRESS_REGULAR_FONT = "Arial";
inline constexpr const char* PROGRESS_BOLD_FONT = "Arial-Bold";
inline constexpr float PROGRESS_DASH_ON = 4;
inline constexpr float PROGRESS_DASH_OFF = 2;

// The adult WHO classes of the body-mass index, as the charts shade them.
struct TBmiBand {
    double From;
    double To;
    TPdfColor Color;
    const char* Name;
};
inline constexpr TBmiBand BMI_BANDS[] = {
    {-std::numeric_limits<double>::infinity(), 18.5, ProgressColor(214, 234, 248), "Bajo peso"},
    {18.5, 25, ProgressColor(213, 240, 213), "Peso normal"},
    {25, 30, ProgressColor(252, 243, 207), "Sobrepeso"},
    {30, std::numeric_limits<double>::infinity(), ProgressColor(248, 215, 215), "Obesidad"},
};

// The class with its range, as the legends name it: "Peso normal (18,5–25)".
QString BmiBandLabel(const TBmiBand& band, const QLocale& locale);

// The time axis of the charts, in milliseconds since the epoch: the first to the last visit with
// a margin, so that the marks at the ends do not sit on the frame; a single moment gets a day on
// either side.
std::pair<double, double> ProgressTimeRange(const QDateTime& first, const QDateTime& last);

// One visit as the chart and the table take it.
struct TProgressPoint {
    QDateTime Moment;
    double Weight = 0;   // kg
    double Bmi = 0;
    QString Category;    // the BMI class as the assessment showed it
    double Calories = 0; // daily calories
    std::optional<double> Waist; // cm, when measured
};

// Two visits or more with a waist: the charts draw it, on a plot of its own under the weight's.
bool ChartsWaist(const std::vector<TProgressPoint>& points);

// Everything the item draws, in item coordinates: points, origin top left, y downwards. The
// shapes are drawn first, in order, then the texts.
struct TProgressChartLayout {
    enum TShapeKind { skFillRect, skFillPolygon, skStroke };
    struct TShape {
        TShapeKind Kind = skStroke;
        // skFillRect: the top left and bottom right corners; otherwise the path's points.
        std::vector<QPointF> Points;
        TPdfColor Color = 0;
        float LineWidth = 0; // strokes only
        bool Dashed = false; // strokes only
        bool Closed = false; // strokes only: back to the first point
    };
    struct TText {
        std::string Text; // UTF-8
        float X = 0;
        float Baseline = 0;
        bool Bold = false;
        float FontSize = 0;
        TPdfColor Color = 0;
    };

    QRectF PlotRect;       // the frame of the chart; empty when there is nothing to chart
    QRectF WaistPlotRect;  // the frame of the waist's plot under it; empty without one
    int TableRows = 0;     // visits listed in the table
    std::vector<TShape> Shapes;
    std::vector<TText> Texts;
};

class TPRProgressChart : public TPRItem {
    Q_OBJECT
    Q_PROPERTY(int ChartHeight READ ChartHeight WRITE SetChartHeight)

public:
    static constexpr int WAIST_GROWTH = 80;

    explicit TPRProgressChart(QWidget* AOwner = nullptr);

    const std::vector<TProgressPoint>& Points() const { return FPoints; }
    // Takes the visits in any order; they are kept oldest first.
    void SetPoints(std::vector<TProgressPoint> Value);
    // Numbers are written in this locale's way (the system's by default); dates in Spanish with a
    // four-digit year whatever it is (PRDates.h).
    const QLocale& Locale() const { return FLocale; }
    void SetLocale(const QLocale& Value);
    // Height of the chart; the table of visits takes the rest of the item. With the waist's plot
    // the chart is WAIST_GROWTH higher. Negative values are ignored.
    int ChartHeight() const { return FChartHeight; }
    void SetChartHeight(int Value);

    // The drawing for the item's size, with texts measured by the PDF metrics on AMeasure
    // (a canvas whose font and spacing it may change; a virtual one writes nothing). Print and
    // PaintContent draw what it gives, so a chart of other data overrides it alone.
    virtual TProgressChartLayout Layout(TPdfCanvas* AMeasure) const;

    void Print(TPRCanvas* ACanvas, const TRect& ARect) override;
    void PaintContent(QPainter& Canvas) override;

private:
    TPdfCanvas* MeasuringCanvas(const char* AOperation) const;

    std::vector<TProgressPoint> FPoints;
    QLocale FLocale;
    int FChartHeight = 300;
};
