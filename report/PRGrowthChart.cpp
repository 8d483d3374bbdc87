/*
 * Lays out a growth chart and the table of visits below it as lists of texts and shapes, without
 * drawing them. SetGrowth sorts the visits by moment, and both the patient's line and the choice
 * of the latest table rows rely on that order. Layout makes one TBuilder, which measures text on
 * the given canvas and appends to the layout, and passes it first to LayoutChart and then to
 * LayoutTable. Vertical positions grow downwards from the top of the widget.
 */
#include "PRGrowthChart.h"

#include "PRDates.h"

#include "PdfCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr TPdfColor kInk = 0;
constexpr TPdfColor kNoteInk = ProgressColor(90, 90, 90);
constexpr TPdfColor kGridColor = ProgressColor(210, 210, 210);
constexpr TPdfColor kRowShade = ProgressColor(240, 240, 240);
constexpr TPdfColor kChildColor = PROGRESS_WEIGHT_COLOR;

constexpr const char* kRegularFont = PROGRESS_REGULAR_FONT;
constexpr const char* kBoldFont = PROGRESS_BOLD_FONT;
constexpr float kSmallSize = 8;
constexpr float kTableSize = 9;
constexpr float kRowPitch = 13;
constexpr int kIntervals = 5;

using TShape = TProgressChartLayout::TShape;

// Collects texts and shapes in the order they are added. It keeps a pointer to the measuring
// canvas and a reference to the layout, so both must outlive it.
class TBuilder {
public:
    TBuilder(TPdfCanvas* AMeasure, TProgressChartLayout& ALayout) : FMeasure(AMeasure), FLayout(ALayout)
    {
        // Spacing left over on the canvas would be counted in the measured widths and shift
        // right-aligned and centred text.
        FMeasure->SetCharSpace(0);
        FMeasure->SetWordSpace(0);
    }

    float Width(const QString& text, float size, bool bold = false)
    {
        // Each measurement sets its own font, so callers need not, but the canvas is left with the
        // last font measured.
        FMeasure->SetFont(bold ? kBoldFont : kRegularFont, size);
        return FMeasure->TextWidth(text.toStdString());
    }
    void Text(const QString& text, float x, float baseline, float size, bool bold = false, TPdfColor color = kInk)
    {
        FLayout.Texts.push_back({text.toStdString(), x, baseline, bold, size, color});
    }
    void TextRight(const QString& text, float right, float baseline, float size, bool bold = false,
                   TPdfColor color = kInk)
    {
        Text(text, right - Width(text, size, bold), baseline, size, bold, color);
    }
    void Stroke(std::vector<QPointF> points, TPdfColor color, float width, bool dashed = false, bool closed = false)
    {
        FLayout.Shapes.push_back({TProgressChartLayout::skStroke, std::move(points), color, width, dashed, closed});
    }
    void FillRect(QPointF topLeft, QPointF bottomRight, TPdfColor color)
    {
        FLayout.Shapes.push_back({TProgressChartLayout::skFillRect, {topLeft, bottomRight}, color});
    }
    void Mark(QPointF p)
    {
        // A diamond 7 units wide and high, centred on the point.
        FLayout.Shapes.push_back({TProgressChartLayout::skFillPolygon,
                                  {p + QPointF(0, -3.5), p + QPointF(3.5, 0), p + QPointF(0, 3.5), p + QPointF(-3.5, 0)},
                                  kChildColor});
    }

private:
    TPdfCanvas* FMeasure;
    TProgressChartLayout& FLayout;
};

// A round step (1, 2, 2.5 or 5 times a power of ten) that splits [min, max] in at most kIntervals
// parts, and the ticks on it.
std::vector<double> Ticks(double min, double max)
{
    if (!(max > min))
        max = min + 1;
    // Example for 14 to 31: 17 / 5 = 3.4 gives magnitude 1. Steps 1, 2 and 2.5 make 17, 8.5 and
    // 6.8 parts, step 5 makes 3.4, so the ticks are 15, 20, 25 and 30.
    double magnitude = std::pow(10.0, std::floor(std::log10((max - min) / kIntervals)));
    double step = magnitude;
    for (int tries = 0; tries < 8; ++tries) {
        // The remainder picks the factor and the quotient the power of ten: try 5 gives 2 * 10 *
        // magnitude.
        step = std::array<double, 4>{1, 2, 2.5, 5}[tries % 4] * magnitude * std::pow(10.0, tries / 4);
        if ((max - min) / step <= kIntervals)
            break;
    }
    std::vector<double> ticks;
    // The small tolerance keeps a tick that rounding has put just outside either end.
    for (double v = std::ceil(min / step - 1e-9) * step; v <= max + 1e-9; v += step)
        ticks.push_back(v);
    return ticks;
}

// Ticks leave at most this many intervals over the age span.
constexpr int kAgeIntervals = 6;

// A tick's age: whole years ("8"), or years and months where the steps are months.
QString AgeTickText(int months, bool withMonths)
{
    const int years = months / 12;
    const int rest = months % 12;
    // Without months the remainder can be dropped, because AgeAxisTicks then uses steps that are
    // multiples of 12. With months, 21 becomes "1 a 9 m", 24 becomes "2 a" and 9 becomes "9 m".
    if (!withMonths || months == 0)
        return QString::number(years);
    if (rest == 0)
        return u"%1 a"_s.arg(years);
    if (years == 0)
        return u"%1 m"_s.arg(rest);
    return u"%1 a %2 m"_s.arg(years).arg(rest);
}

QString Number(const QLocale& locale, double value, int decimals)
{
    QString text = locale.toString(value, 'f', decimals);
    // Trailing zeros go only after a decimal point: 72.50 becomes 72.5 and 20.00 becomes 20, while
    // a number asked for without decimals keeps its zeros.
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}

QString ZLabel(int z) { return z > 0 ? u"+%1"_s.arg(z) : QString::number(z); }

// Visits that fail this test are left out of the axis range, the line and the marks, but the table
// still lists them.
bool Charted(const TGrowthVisit& visit) { return std::isfinite(visit.AgeMonths) && std::isfinite(visit.Bmi) && visit.Bmi > 0; }

void LayoutChart(TBuilder& b, TProgressChartLayout& layout, const std::vector<TGrowthCurve>& curves,
                 const std::vector<TGrowthVisit>& visits, const QString& title, const QLocale& locale, float width,
                 float height)
{
    // The range starts inverted, so the first finite point sets both ends. If none comes, the ends
    // stay infinite, which is the test for an empty chart below.
    double xLo = std::numeric_limits<double>::infinity(), xHi = -xLo;
    double yLo = xLo, yHi = -xLo;
    const auto cover = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        xLo = std::min(xLo, x);
        xHi = std::max(xHi, x);
        yLo = std::min(yLo, y);
        yHi = std::max(yHi, y);
    };
    for (const TGrowthCurve& curve : curves)
        for (const QPointF& p : curve.Points)
            cover(p.x(), p.y());
    for (const TGrowthVisit& visit : visits)
        if (Charted(visit))
            cover(visit.AgeMonths, visit.Bmi);
    if (!std::isfinite(xLo)) {
        b.Text(u"No hay visitas que mostrar."_s, 0, 12, kTableSize, false, kNoteInk);
        return;
    }
    // At least one month of width keeps the division in xOf away from zero, for instance with a
    // single visit and no curves.
    if (xHi - xLo < 1)
        xHi = xLo + 1;
    // Half a unit of margin, then out to whole numbers: 13.7 to 24.2 becomes 13 to 25. The range
    // is thus at least 1, as yOf divides by it.
    yLo = std::floor(yLo - 0.5);
    yHi = std::ceil(yHi + 0.5);

    float top = 0;
    if (!title.isEmpty()) {
        b.Text(title, 0, 10, 10, true);
        top = 14;
    }
    // Legend: the child's line, then the SD lines.
    float x = 0;
    b.Stroke({{x, top + 5}, {x + 16, top + 5}}, kChildColor, 1.5f);
    b.Mark({x + 8, top + 5});
    b.Text(u"IMC del paciente"_s, x + 20, top + 8, kSmallSize);
    // The next entry starts after the 20 units before the label, the label itself and a gap of 4;
    // the entries below leave a gap of 8.
    x += 24 + b.Width(u"IMC del paciente"_s, kSmallSize);
    // One entry serves both signs, since GrowthCurveColor ignores the sign. The dashes for 1 must
    // match those of the curves below.
    for (const int z : {0, 1, 2, 3}) {
        const QString label = z == 0 ? u"Mediana"_s : u"±%1 DE"_s.arg(z);
        b.Stroke({{x, top + 5}, {x + 16, top + 5}}, GrowthCurveColor(z), 1, z == 1);
        b.Text(label, x + 20, top + 8, kSmallSize);
        x += 28 + b.Width(label, kSmallSize);
    }
    top += 16;

    const std::vector<double> yTicks = Ticks(yLo, yHi);
    const TAgeAxisTicks xTicks = AgeAxisTicks(xLo, xHi);
    // The left margin must hold the widest of the tick numbers and the axis name, so the ticks
    // have to be known before the plot is placed.
    float leftWidth = b.Width(u"IMC"_s, kSmallSize);
    for (const double v : yTicks)
        leftWidth = std::max(leftWidth, b.Width(Number(locale, v, 1), kSmallSize));
    const float rightWidth = b.Width(u"+3"_s, kSmallSize) + 4;
    // The 26 units at the bottom hold the age labels, at 12 below the plot, and the axis title, at
    // 23.
    const QRectF plot(QPointF(std::ceil(leftWidth) + 6, top + 14), QPointF(width - rightWidth - 4, height - 26));
    // With too little room the title and legend stay, but PlotRect is not set and no curve is laid
    // out.
    if (plot.width() < 40 || plot.height() < 40)
        return;
    layout.PlotRect = plot;
    const auto xOf = [&](double months) { return plot.left() + (months - xLo) / (xHi - xLo) * plot.width(); };
    // Higher values lie further up: with a range of 13 to 25, a BMI of 13 falls on the bottom
    // edge, 19 halfway and 25 on the top edge.
    const auto yOf = [&](double bmi) { return plot.bottom() - (bmi - yLo) / (yHi - yLo) * plot.height(); };

    for (const double v : yTicks) {
        const double y = yOf(v);
        // The tolerance keeps a tick on the edge that rounding has moved slightly outside.
        if (y < plot.top() - 0.1 || y > plot.bottom() + 0.1)
            continue;
        b.Stroke({{plot.left(), y}, {plot.right(), y}}, kGridColor, 0.5f);
        b.Stroke({{plot.left() - 3, y}, {plot.left(), y}}, kInk, 0.75f);
        b.TextRight(Number(locale, v, 1), plot.left() - 5, static_cast<float>(y) + 3, kSmallSize);
    }
    for (const auto& [months, label] : xTicks.Ticks) {
        const double xPos = xOf(months);
        if (xPos < plot.left() - 0.1 || xPos > plot.right() + 0.1)
            continue;
        b.Stroke({{xPos, plot.top()}, {xPos, plot.bottom()}}, kGridColor, 0.5f);
        b.Stroke({{xPos, plot.bottom()}, {xPos, plot.bottom() + 3}}, kInk, 0.75f);
        b.Text(label, static_cast<float>(xPos) - b.Width(label, kSmallSize) / 2, static_cast<float>(plot.bottom()) + 12,
               kSmallSize);
    }
    // The frame follows the grid lines, whose ends lie on it.
    b.Stroke({plot.topLeft(), plot.topRight(), plot.bottomRight(), plot.bottomLeft()}, kInk, 0.75f, false, true);
    b.Text(u"IMC"_s, 0, static_cast<float>(plot.top()) - 4, kSmallSize, true);
    const QString& xTitle = xTicks.Title;
    b.Text(xTitle, static_cast<float>(plot.center().x()) - b.Width(xTitle, kSmallSize, true) / 2,
           static_cast<float>(plot.bottom()) + 23, kSmallSize, true);

    // The SD lines, clipped to the plot by dropping what lies outside its height, named at the right.
    for (const TGrowthCurve& curve : curves) {
        std::vector<QPointF> line;
        // A point above or below the plot is moved to its edge and kept, so the line stays
        // unbroken. Points are joined in the order given, as SetGrowth sorts visits but not
        // curves.
        for (const QPointF& p : curve.Points)
            line.emplace_back(xOf(p.x()), std::clamp(yOf(p.y()), plot.top(), plot.bottom()));
        if (line.size() < 2)
            continue;
        // The median is solid and slightly thicker, the lines for 1 on either side are dashed, and
        // the others are solid.
        b.Stroke(line, GrowthCurveColor(curve.Z), std::abs(curve.Z) == 0 ? 1.25f : 1.0f, std::abs(curve.Z) == 1);
        // The label stands beside the last point, and is left out when the line ends on the top or
        // bottom edge.
        const double y = line.back().y();
        if (y > plot.top() && y < plot.bottom())
            b.Text(ZLabel(curve.Z), static_cast<float>(plot.right()) + 3, static_cast<float>(y) + 3, kSmallSize, false,
                   GrowthCurveColor(curve.Z));
    }
    // The filter is the same as for the range above. A visit it drops leaves no gap: its
    // neighbours are joined directly.
    std::vector<QPointF> child;
    for (const TGrowthVisit& visit : visits)
        if (Charted(visit))
            child.emplace_back(xOf(visit.AgeMonths), std::clamp(yOf(visit.Bmi), plot.top(), plot.bottom()));
    // A single visit has no line, only its mark.
    if (child.size() > 1)
        b.Stroke(child, kChildColor, 1.5f);
    for (const QPointF& p : child)
        b.Mark(p);
}

int LayoutTable(TBuilder& b, const std::vector<TGrowthVisit>& visits, const QLocale& locale, float width, float top,
                float bottom)
{
    struct TColumn {
        const char* Title;
        float Left;
        float Right;
        bool AlignRight;
    };
    // Left and Right are fractions of the table width. Left-aligned cells use only Left and
    // right-aligned ones only Right; texts are not cut to the column.
    static constexpr TColumn columns[] = {
        {"Fecha", 0.0f, 0.13f, false},     {"Edad", 0.14f, 0.33f, false}, {"Talla (cm)", 0.34f, 0.49f, false},
        {"Peso (kg)", 0.50f, 0.60f, true}, {"IMC", 0.61f, 0.68f, true},   {"z", 0.69f, 0.75f, true},
        {"Clasificación", 0.77f, 1.0f, false},
    };
    const float rowsTop = top + 14;
    // Whole rows only: 100 units below the header give 100 / 13 = 7.
    const int room = static_cast<int>(std::floor((bottom - rowsTop) / kRowPitch));
    if (visits.empty() || room < 1)
        return 0;
    const auto cell = [&](const QString& text, const TColumn& column, float baseline, bool bold) {
        if (column.AlignRight)
            b.TextRight(text, column.Right * width, baseline, kTableSize, bold);
        else
            b.Text(text, column.Left * width, baseline, kTableSize, bold);
    };
    for (const TColumn& column : columns)
        cell(QString::fromUtf8(column.Title), column, top + 10, true);
    b.Stroke({{0, top + 13}, {width, top + 13}}, kInk, 0.75f);

    const bool allFit = static_cast<int>(visits.size()) <= room;
    // When not all visits fit, the last row is given up for the note. With room for 7 and 10
    // visits, 6 are listed.
    const int listed = allFit ? static_cast<int>(visits.size()) : room - 1;
    // Visits run from oldest to newest, so the latest ones are at the end: 10 visits with 6 listed
    // start at index 4.
    const std::size_t first = visits.size() - static_cast<std::size_t>(std::max(listed, 0));
    for (int row = 0; row < listed; ++row) {
        const TGrowthVisit& visit = visits[first + static_cast<std::size_t>(row)];
        const float rowTop = rowsTop + kRowPitch * static_cast<float>(row);
        // The shading is added before the cells of its row, so that it lies beneath their text.
        if (row % 2 == 1)
            b.FillRect({0, rowTop}, {width, rowTop + kRowPitch}, kRowShade);
        const float baseline = rowTop + 10;
        cell(SpanishDate(visit.Moment.date()), columns[0], baseline, false);
        cell(visit.AgeText, columns[1], baseline, false);
        cell(visit.HeightText, columns[2], baseline, false);
        cell(Number(locale, visit.Weight, 2), columns[3], baseline, false);
        cell(Number(locale, visit.Bmi, 2), columns[4], baseline, false);
        cell(visit.ZText, columns[5], baseline, false);
        cell(visit.Category, columns[6], baseline, false);
    }
    // The note takes the row kept free above, just after the last one listed.
    if (!allFit)
        b.Text(u"Se muestran las %1 visitas más recientes de %2."_s.arg(listed).arg(visits.size()), 0,
               rowsTop + kRowPitch * static_cast<float>(listed) + 10, kTableSize, false, kNoteInk);
    return listed;
}

}  // namespace

TAgeAxisTicks AgeAxisTicks(double loMonths, double hiMonths)
{
    // This value remains only when the span is over 720 months, where even steps of 120 leave more
    // than six intervals.
    int step = 120;
    for (const int candidate : {1, 2, 3, 6, 12, 24, 60, 120}) {
        // The smallest step that fits wins: 60 to 100 months makes 6.7 intervals of 6 but 3.3 of
        // 12, so the ticks are 60, 72, 84 and 96, written "5" to "8".
        if ((hiMonths - loMonths) / candidate <= kAgeIntervals) {
            step = candidate;
            break;
        }
    }
    const bool withMonths = step < 12;
    TAgeAxisTicks ticks;
    ticks.Title = withMonths ? u"Edad (años y meses)"_s : u"Edad (años)"_s;
    for (int m = static_cast<int>(std::ceil(loMonths / step - 1e-9)) * step; m <= hiMonths + 1e-9; m += step)
        ticks.Ticks.emplace_back(m, AgeTickText(m, withMonths));
    return ticks;
}

TPdfColor GrowthCurveColor(int z)
{
    // The sign is dropped, so the lines for -2 and +2 share a colour. From 3 outwards the colour
    // is black.
    switch (std::abs(z)) {
    case 0: return ProgressColor(0, 140, 70);
    case 1: return ProgressColor(230, 140, 0);
    case 2: return ProgressColor(210, 40, 40);
    default: return ProgressColor(0, 0, 0);
    }
}

TPRGrowthChart::TPRGrowthChart(QWidget* AOwner) : TPRProgressChart(AOwner) {}

void TPRGrowthChart::SetGrowth(std::vector<TGrowthCurve> ACurves, std::vector<TGrowthVisit> AVisits)
{
    // Stable, so visits with the same moment keep the order in which they were passed.
    std::stable_sort(AVisits.begin(), AVisits.end(),
                     [](const TGrowthVisit& l, const TGrowthVisit& r) { return l.Moment < r.Moment; });
    FCurves = std::move(ACurves);
    FVisits = std::move(AVisits);
    update();
}

void TPRGrowthChart::SetTitle(const QString& Value)
{
    FTitle = Value;
    update();
}

TProgressChartLayout TPRGrowthChart::Layout(TPdfCanvas* AMeasure) const
{
    TProgressChartLayout layout;
    TBuilder builder(AMeasure, layout);
    const float w = static_cast<float>(width());
    // The chart may not be higher than the widget. The table starts 12 units below it, and when
    // the chart takes the full height LayoutTable finds no room and returns 0.
    const float chartHeight = static_cast<float>(std::min(ChartHeight(), height()));
    LayoutChart(builder, layout, FCurves, FVisits, FTitle, Locale(), w, chartHeight);
    layout.TableRows = LayoutTable(builder, FVisits, Locale(), w, chartHeight + 12, static_cast<float>(height()));
    return layout;
}
