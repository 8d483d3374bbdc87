/*
 * Turns dated visits into a layout of shapes and texts: a weight and BMI chart with a legend, and
 * a table of visits below it. SetPoints sorts the visits oldest first, and both the time range of
 * the chart and the table's choice of recent rows rely on that order. Layout passes one
 * TLayoutBuilder through LayoutChart and LayoutTable; it measures texts on the given canvas and
 * appends to the result, drawing nothing. Weight and BMI share a plot and its dates but have their
 * own value axes. A second plot for the waist appears once two charted visits have a value, and
 * ChartsWaist applies the same test to give the chart more height.
 */
#include "PRProgressChart.h"

#include "PRDates.h"
#include "PdfDoc.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>

using namespace Qt::StringLiterals;

namespace {

constexpr TPdfColor kInk = 0;
constexpr TPdfColor kNoteInk = ProgressColor(90, 90, 90);
constexpr TPdfColor kGridColor = ProgressColor(200, 200, 200);
constexpr TPdfColor kRowShade = ProgressColor(240, 240, 240);
constexpr TPdfColor kWeightColor = PROGRESS_WEIGHT_COLOR;
constexpr TPdfColor kBmiColor = PROGRESS_BMI_COLOR;

constexpr TPdfColor kWaistColor = PROGRESS_WAIST_COLOR;

constexpr const char* kRegularFont = PROGRESS_REGULAR_FONT;
constexpr const char* kBoldFont = PROGRESS_BOLD_FONT;
constexpr float kSmallSize = 8;  // legend and axes
constexpr float kTableSize = 9;
constexpr float kRowPitch = 13;
constexpr float kSeriesWidth = 1.5f;
// Both value axes have this many intervals, so their ticks share the grid lines.
constexpr int kIntervals = 5;

// 86,400,000, kept as a double because the times it is compared with are epoch milliseconds
// converted to double.
constexpr double kMsPerDay = 24.0 * 60 * 60 * 1000;

// Collects the shapes and texts of a layout, measuring texts on the measuring canvas.
class TLayoutBuilder {
public:
    // Holds both arguments by pointer or reference, so they must outlive the builder. Coordinates
    // start at the top left and y grows downwards.
    TLayoutBuilder(TPdfCanvas* AMeasure, TProgressChartLayout& ALayout) : FMeasure(AMeasure), FLayout(ALayout)
    {
        // Spacing left over on the canvas would widen the measured texts and shift right-aligned
        // and centred ones.
        FMeasure->SetCharSpace(0);
        FMeasure->SetWordSpace(0);
    }

    float TextWidth(const std::string& text, float size, bool bold = false)
    {
        // The font is set on each call, so a measurement does not depend on the one before. The
        // canvas keeps this font afterwards.
        FMeasure->SetFont(bold ? kBoldFont : kRegularFont, size);
        return FMeasure->TextWidth(text);
    }

    void Text(std::string text, float x, float baseline, float size, bool bold = false, TPdfColor color = kInk)
    {
        FLayout.Texts.push_back({std::move(text), x, baseline, bold, size, color});
    }
    void TextRight(std::string text, float right, float baseline, float size, bool bold = false,
                   TPdfColor color = kInk)
    {
        // The width has to be measured before the text is moved away. A text 20 wide with its
        // right edge at 100 starts at 80.
        const float width = TextWidth(text, size, bold);
        Text(std::move(text), right - width, baseline, size, bold, color);
    }
    // Centred on x, moved inside [0, limit] when it would stick out.
    void TextCentred(std::string text, float x, float baseline, float size, float limit)
    {
        const float width = TextWidth(text, size);
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow, when the text is wider than the limit. A text 40 wide centred on 190 with a limit
        // of 200 would start at 170 and is moved to 160.
        Text(std::move(text), std::clamp(x - width / 2, 0.0f, std::max(0.0f, limit - width)), baseline, size);
    }

    void FillRect(QPointF topLeft, QPointF bottomRight, TPdfColor color)
    {
        FLayout.Shapes.push_back({TProgressChartLayout::skFillRect, {topLeft, bottomRight}, color});
    }
    void FillPolygon(std::vector<QPointF> points, TPdfColor color)
    {
        FLayout.Shapes.push_back({TProgressChartLayout::skFillPolygon, std::move(points), color});
    }
    void Stroke(std::vector<QPointF> points, TPdfColor color, float width, bool dashed = false, bool closed = false)
    {
        // A closed stroke joins its last point to the first, so callers do not repeat the first
        // point.
        FLayout.Shapes.push_back({TProgressChartLayout::skStroke, std::move(points), color, width, dashed, closed});
    }

    // The marks of the series: squares for the weight, diamonds for the BMI.
    void WeightMark(QPointF p) { FillRect(p - QPointF(2, 2), p + QPointF(2, 2), kWeightColor); }
    void BmiMark(QPointF p)
    {
        FillPolygon({p + QPointF(0, -3), p + QPointF(3, 0), p + QPointF(0, 3), p + QPointF(-3, 0)}, kBmiColor);
    }
    // Triangles for the waist.
    void WaistMark(QPointF p)
    {
        FillPolygon({p + QPointF(0, -3.5), p + QPointF(3.5, 2.5), p + QPointF(-3.5, 2.5)}, kWaistColor);
    }

private:
    TPdfCanvas* FMeasure;
    TProgressChartLayout& FLayout;
};

// Non-finite values are kept out because they would spoil the minimum and maximum searches and the
// axes built from them. Such visits still get their row in the table.
bool Charted(const TProgressPoint& point)
{
    return point.Moment.isValid() && std::isfinite(point.Weight) && std::isfinite(point.Bmi);
}

// Includes the test of Charted, so visits with a waist mark are a subset of the charted ones and
// fall inside the same time range.
bool WaistCharted(const TProgressPoint& point)
{
    return Charted(point) && point.Waist && std::isfinite(*point.Waist);
}

// The legend's entries flow left to right and wrap; returns the bottom of the last row.
float LayoutLegend(TLayoutBuilder& b, const QLocale& locale, float width, bool waist)
{
    struct TEntry {
        std::string Label;
        // Draws the sample for an entry from its left edge and vertical middle. The functions hold
        // the builder by reference and are used only within this call.
        std::function<void(float x, float middle)> Swatch;
    };
    std::vector<TEntry> entries;
    entries.push_back({"Peso (kg)", [&b](float x, float y) {
                           b.Stroke({{x, y}, {x + 16, y}}, kWeightColor, kSeriesWidth);
                           b.WeightMark({x + 8, y});
                       }});
    // Dashed like the BMI line in the plot, so the two can be told apart without colour.
    entries.push_back({"IMC", [&b](float x, float y) {
                           b.Stroke({{x, y}, {x + 16, y}}, kBmiColor, kSeriesWidth, true);
                           b.BmiMark({x + 8, y});
                       }});
    if (waist) {
        entries.push_back({"Cintura (cm)", [&b](float x, float y) {
                               b.Stroke({{x, y}, {x + 16, y}}, kWaistColor, kSeriesWidth);
                               b.WaistMark({x + 8, y});
                           }});
    }
    for (const TBmiBand& band : BMI_BANDS) {
        entries.push_back({BmiBandLabel(band, locale).toStdString(), [&b, color = band.Color](float x, float y) {
                               b.FillRect({x + 3, y - 4}, {x + 13, y + 4}, color);
                           }});
    }

    constexpr float rowHeight = 12;
    constexpr float swatchWidth = 20;
    constexpr float gap = 14;
    float x = 0;
    float top = 0;
    for (TEntry& entry : entries) {
        const float entryWidth = swatchWidth + b.TextWidth(entry.Label, kSmallSize);
        // The x > 0 test lets an entry wider than the whole row stay on it instead of leaving an
        // empty row behind. With a width of 200 and entries of 60, the third would start at 148
        // and end at 208, so it wraps to the next row.
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            top += rowHeight;
        }
        entry.Swatch(x, top + 5);
        b.Text(std::move(entry.Label), x + swatchWidth, top + 8, kSmallSize);
        x += entryWidth + gap;
    }
    return top + rowHeight;
}

void LayoutChart(TLayoutBuilder& b, TProgressChartLayout& layout, const std::vector<TProgressPoint>& points,
                 const QLocale& locale, float width, float height)
{
    // These are pointers into the caller's vector, which is not changed while the chart is laid
    // out.
    std::vector<const TProgressPoint*> charted, waisted;
    for (const TProgressPoint& point : points) {
        if (Charted(point))
            charted.push_back(&point);
        if (WaistCharted(point))
            waisted.push_back(&point);
    }
    // Without a visit to chart, the minimum and maximum below would be the end iterator and could
    // not be read. The plot rectangles keep their defaults.
    if (charted.empty()) {
        b.Text("No hay visitas que mostrar.", 0, 12, kTableSize, false, kNoteInk);
        return;
    }
    // A single waist value makes no line, so it is left to the table. This must agree with
    // ChartsWaist, which decides the extra height.
    const bool waist = waisted.size() > 1;

    const float legendBottom = LayoutLegend(b, locale, width, waist);

    auto [weightMin, weightMax] = std::minmax_element(charted.begin(), charted.end(),
                                                      [](auto* l, auto* r) { return l->Weight < r->Weight; });
    auto [bmiMin, bmiMax] =
        std::minmax_element(charted.begin(), charted.end(), [](auto* l, auto* r) { return l->Bmi < r->Bmi; });
    // The padding keeps the range open when all the values are equal: a single visit at 70 kg asks
    // for an axis from 69 to 71.
    const TChartAxis weightAxis = NiceAxis((*weightMin)->Weight - 1, (*weightMax)->Weight + 1, kIntervals);
    const TChartAxis bmiAxis = NiceAxis((*bmiMin)->Bmi - 1.5, (*bmiMax)->Bmi + 1.5, kIntervals);
    TChartAxis waistAxis;
    if (waist) {
        auto [waistMin, waistMax] = std::minmax_element(waisted.begin(), waisted.end(),
                                                        [](auto* l, auto* r) { return *l->Waist < *r->Waist; });
        waistAxis = NiceAxis(*(*waistMin)->Waist - 1, *(*waistMax)->Waist + 1, kIntervals);
    }

    // Visits are kept oldest first.
    const auto [timeLo, timeHi] = ProgressTimeRange(charted.front()->Moment, charted.back()->Moment);

    std::vector<std::string> leftLabels, rightLabels, waistLabels;
    // Labels are measured before the plot is placed because they decide its side margins. The
    // waist labels count for the left margin too, so both plots share their left and right edges
    // and the dates line up.
    float leftWidth = b.TextWidth("kg", kSmallSize);
    float rightWidth = b.TextWidth("IMC", kSmallSize);
    for (int tick = 0; tick <= kIntervals; ++tick) {
        leftLabels.push_back(FormatChartNumber(locale, weightAxis.Value(tick), weightAxis.Decimals).toStdString());
        rightLabels.push_back(FormatChartNumber(locale, bmiAxis.Value(tick), bmiAxis.Decimals).toStdString());
        leftWidth = std::max(leftWidth, b.TextWidth(leftLabels.back(), kSmallSize));
        rightWidth = std::max(rightWidth, b.TextWidth(rightLabels.back(), kSmallSize));
        if (waist) {
            waistLabels.push_back(FormatChartNumber(locale, waistAxis.Value(tick), waistAxis.Decimals).toStdString());
            leftWidth = std::max(leftWidth, b.TextWidth(waistLabels.back(), kSmallSize));
        }
    }
    // The waist's plot takes the bottom of the chart, under the weight's, on the same dates: a
    // third of the height at most, with room above it for its unit.
    constexpr float waistGap = 22;
    // The 20 above the plot hold the axis titles, and the 16 below hold the tick marks and dates.
    const float plotsTop = legendBottom + 20;
    const float plotsBottom = height - 16;
    // With plots from 44 to 284, the waist gets (240 - 22) / 3, about 72.7, and the weight plot
    // ends at about 189.3. Beyond 96 the waist plot stops growing and the rest goes to the weight.
    const float waistHeight = waist ? std::min(96.0f, (plotsBottom - plotsTop - waistGap) / 3) : 0;
    const float weightBottom = waist ? plotsBottom - waistHeight - waistGap : plotsBottom;
    // The margin of 6 leaves 5 between plot and label, 3 of them for the tick mark, and at least 1
    // at the outer edge.
    const QRectF plot(QPointF(std::ceil(leftWidth) + 6, plotsTop),
                      QPointF(width - std::ceil(rightWidth) - 6, weightBottom));
    // The waist plot reaches 40 only when there are at least 142 units from plotsTop to
    // plotsBottom. The legend is already in the layout at this point, while the plot rectangles
    // are still unset.
    if (plot.width() < 40 || plot.height() < 40 || (waist && waistHeight < 40))
        return; // no room for a chart; the legend alone says what would be there
    layout.PlotRect = plot;
    const QRectF waistPlot =
        waist ? QRectF(QPointF(plot.left(), plotsBottom - waistHeight), QPointF(plot.right(), plotsBottom)) : QRectF();
    layout.WaistPlotRect = waistPlot;
    // The dates stand under the lowest plot.
    const double datesBaseline = (waist ? waistPlot.bottom() : plot.bottom()) + 12;

    auto xOf = [&](const QDateTime& moment) {
        // The x scale comes from the weight plot and also serves the waist plot, which has the
        // same left and right edges.
        return plot.left() + (static_cast<double>(moment.toMSecsSinceEpoch()) - timeLo) / (timeHi - timeLo) * plot.width();
    };
    // Maps the axis's lower end to the bottom of the area. On an axis from 60 to 80 and an area
    // from y 100 to 200, the value 65 lands at 175.
    auto yIn = [](const QRectF& area, const TChartAxis& axis, double value) {
        return area.bottom() - (value - axis.Lo) / (axis.Hi() - axis.Lo) * area.height();
    };
    auto yOf = [&](const TChartAxis& axis, double value) { return yIn(plot, axis, value); };

    for (const TBmiBand& band : BMI_BANDS) {
        // Bands are cut to the visible axis, which also makes the open-ended ones finite. A band
        // wholly outside the axis ends with to not above from and is skipped.
        const double from = std::max(band.From, bmiAxis.Lo);
        const double to = std::min(band.To, bmiAxis.Hi());
        if (to > from)
            b.FillRect({plot.left(), yOf(bmiAxis, to)}, {plot.right(), yOf(bmiAxis, from)}, band.Color);
    }

    // Grid, frame and ticks. The time axis has evenly spaced ticks, as the screen's chart.
    const double tickTime = (timeHi - timeLo) / kIntervals;
    // When ticks are less than a day apart, two of them can fall on the same date, so the time is
    // added. A single visit has a range of two days, with ticks 9.6 hours apart.
    const bool withTime = tickTime < kMsPerDay;
    auto grid = [&b](const QRectF& area) {
        // Ticks 0 and kIntervals are left out because the frame runs there.
        for (int tick = 1; tick < kIntervals; ++tick) {
            const double y = area.bottom() - area.height() * tick / kIntervals;
            const double x = area.left() + area.width() * tick / kIntervals;
            b.Stroke({{area.left(), y}, {area.right(), y}}, kGridColor, 0.5f);
            b.Stroke({{x, area.top()}, {x, area.bottom()}}, kGridColor, 0.5f);
        }
        b.Stroke({area.topLeft(), area.topRight(), area.bottomRight(), area.bottomLeft()}, kInk, 0.75f, false, true);
    };
    // The grid is added after the bands, so that its lines come later in the list of shapes than
    // the areas they cross.
    grid(plot);
    for (int tick = 0; tick <= kIntervals; ++tick) {
        const double y = plot.bottom() - plot.height() * tick / kIntervals;
        const double x = plot.left() + plot.width() * tick / kIntervals;
        b.Stroke({{plot.left() - 3, y}, {plot.left(), y}}, kInk, 0.75f);
        b.Stroke({{plot.right(), y}, {plot.right() + 3, y}}, kInk, 0.75f);
        b.Stroke({{x, plot.bottom()}, {x, plot.bottom() + 3}}, kInk, 0.75f);
        // The baseline is 3 below the tick, so that the small digits stand about centred on it.
        b.TextRight(leftLabels[tick], plot.left() - 5, y + 3, kSmallSize);
        b.Text(rightLabels[tick], plot.right() + 5, y + 3, kSmallSize);
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(timeLo + tickTime * tick));
        QString label = SpanishDate(moment.date());
        if (withTime)
            label += u' ' + moment.time().toString(u"H:mm"_s);
        // The first and last dates are centred on the corners of the plot and may stick out;
        // TextCentred pulls them back inside the width.
        b.TextCentred(label.toStdString(), x, datesBaseline, kSmallSize, width);
    }
    b.Text("kg", 0, legendBottom + 12, kSmallSize, true, kWeightColor);
    b.TextRight("IMC", width, legendBottom + 12, kSmallSize, true, kBmiColor);

    // Both lines take their points from the same visits, so one size check below covers the two.
    std::vector<QPointF> weightLine, bmiLine;
    for (const TProgressPoint* point : charted) {
        weightLine.emplace_back(xOf(point->Moment), yOf(weightAxis, point->Weight));
        bmiLine.emplace_back(xOf(point->Moment), yOf(bmiAxis, point->Bmi));
    }
    // A single visit has no line to draw and shows only its marks.
    if (weightLine.size() > 1) {
        b.Stroke(weightLine, kWeightColor, kSeriesWidth);
        b.Stroke(bmiLine, kBmiColor, kSeriesWidth, true);
    }
    // Marks are added after both lines, so that no line is laid over them.
    for (const QPointF& p : weightLine)
        b.WeightMark(p);
    for (const QPointF& p : bmiLine)
        b.BmiMark(p);

    if (!waist)
        return;
    // From here on the waist plot repeats the scheme of the upper one. It has no right-hand ticks
    // or labels, since the only value axis is on the left.
    grid(waistPlot);
    for (int tick = 0; tick <= kIntervals; ++tick) {
        const double y = waistPlot.bottom() - waistPlot.height() * tick / kIntervals;
        const double x = waistPlot.left() + waistPlot.width() * tick / kIntervals;
        b.Stroke({{waistPlot.left() - 3, y}, {waistPlot.left(), y}}, kInk, 0.75f);
        b.Stroke({{x, waistPlot.bottom()}, {x, waistPlot.bottom() + 3}}, kInk, 0.75f);
        b.TextRight(waistLabels[tick], waistPlot.left() - 5, y + 3, kSmallSize);
    }
    b.Text("Cintura (cm)", 0, waistPlot.top() - 8, kSmallSize, true, kWaistColor);
    std::vector<QPointF> waistLine;
    // Waist visits may be fewer than the charted ones; the line then runs straight from one
    // measured visit to the next.
    for (const TProgressPoint* point : waisted)
        waistLine.emplace_back(xOf(point->Moment), yIn(waistPlot, waistAxis, *point->Waist));
    // No size check is needed, because waist is true only with at least two points.
    b.Stroke(waistLine, kWaistColor, kSeriesWidth);
    for (const QPointF& p : waistLine)
        b.WaistMark(p);
}

// The table of visits from `top` down to `bottom`: a header and one row per visit, the most
// recent ones when not all of them fit, with a note saying so.
int LayoutTable(TLayoutBuilder& b, const std::vector<TProgressPoint>& points, const QLocale& locale, float width,
                float top, float bottom)
{
    struct TColumn {
        const char* Title;
        float Left;  // fractions of the width
        float Right;
        bool AlignRight;
    };
    static constexpr TColumn plainColumns[] = {
        {"Fecha", 0.0f, 0.25f, false},           {"Peso (kg)", 0.27f, 0.40f, true},
        {"IMC", 0.42f, 0.52f, true},             {"Categoría", 0.56f, 0.78f, false},
        {"Calorías diarias", 0.80f, 1.0f, true},
    };
    // With a waist measured at any of the visits, its column stands after the BMI.
    static constexpr TColumn waistColumns[] = {
        {"Fecha", 0.0f, 0.22f, false},     {"Peso (kg)", 0.23f, 0.34f, true},
        {"IMC", 0.35f, 0.43f, true},       {"Cintura (cm)", 0.45f, 0.59f, true},
        {"Categoría", 0.62f, 0.80f, false}, {"Calorías diarias", 0.81f, 1.0f, true},
    };
    // One measured waist at any visit is enough for the column, even though the chart needs two
    // charted ones.
    const bool withWaist = std::any_of(points.begin(), points.end(),
                                       [](const TProgressPoint& p) { return p.Waist && std::isfinite(*p.Waist); });
    const std::span<const TColumn> columns = withWaist ? std::span<const TColumn>(waistColumns)
                                                       : std::span<const TColumn>(plainColumns);
    // Category and calories are taken from the end because the waist column shifts their index.
    // Columns 0 to 2 are the same in both sets.
    const TColumn& categoryColumn = columns[columns.size() - 2];
    const TColumn& caloriesColumn = columns.back();
    const float rowsTop = top + 14;
    // Counts whole rows under the header. With top at 200 and bottom at 320, (320 - 214) / 13
    // gives 8. The result can be negative when there is no space, which the next test catches.
    const int room = static_cast<int>(std::floor((bottom - rowsTop) / kRowPitch));
    if (points.empty() || room < 1)
        return 0;

    auto cell = [&](std::string text, const TColumn& column, float baseline, bool bold) {
        // With a width of 500, a right-aligned column ending at 0.40 has its texts end at 200.
        if (column.AlignRight)
            b.TextRight(std::move(text), column.Right * width, baseline, kTableSize, bold);
        else
            b.Text(std::move(text), column.Left * width, baseline, kTableSize, bold);
    };
    for (const TColumn& column : columns)
        cell(column.Title, column, top + 10, true);
    b.Stroke({{0, top + 13}, {width, top + 13}}, kInk, 0.75f);

    const bool allFit = static_cast<int>(points.size()) <= room;
    // When the visits do not fit, the last row is given up for the note. With 20 visits and room
    // for 8, 7 are listed, starting at index 13.
    const int listed = allFit ? static_cast<int>(points.size()) : room - 1;
    // Counting back from the end picks the latest visits only because the vector is sorted oldest
    // first.
    const std::size_t first = points.size() - static_cast<std::size_t>(std::max(listed, 0));
    for (int row = 0; row < listed; ++row) {
        const TProgressPoint& point = points[first + static_cast<std::size_t>(row)];
        const float rowTop = rowsTop + kRowPitch * static_cast<float>(row);
        if (row % 2 == 1)
            b.FillRect({0, rowTop}, {width, rowTop + kRowPitch}, kRowShade);
        const float baseline = rowTop + 10;
        cell(SpanishDateTime(point.Moment).toStdString(), columns[0], baseline, false);
        cell(FormatChartNumber(locale, point.Weight, 2).toStdString(), columns[1], baseline, false);
        cell(FormatChartNumber(locale, point.Bmi, 2).toStdString(), columns[2], baseline, false);
        // Index 3 is the waist only in the wider set, hence the withWaist test. A visit without a
        // value leaves its cell blank.
        if (withWaist && point.Waist && std::isfinite(*point.Waist))
            cell(FormatChartNumber(locale, *point.Waist, 1).toStdString(), columns[3], baseline, false);
        cell(point.Category.toStdString(), categoryColumn, baseline, false);
        cell(FormatChartNumber(locale, point.Calories, 0).toStdString(), caloriesColumn, baseline, false);
    }
    if (!allFit) {
        const QString note = u"Se muestran las %1 visitas más recientes de %2."_s.arg(listed).arg(points.size());
        b.Text(note.toStdString(), 0, rowsTop + kRowPitch * static_cast<float>(listed) + 10, kTableSize, false,
               kNoteInk);
    }
    return listed;
}

} // namespace

QString BmiBandLabel(const TBmiBand& band, const QLocale& locale)
{
    QString range;
    // A limit that is not finite marks a band open on that side, so only the other limit is
    // written.
    if (!std::isfinite(band.From))
        range = u"menos de "_s + FormatChartNumber(locale, band.To, 1);
    else if (!std::isfinite(band.To))
        range = FormatChartNumber(locale, band.From, 1) + u" o más"_s;
    else
        range = FormatChartNumber(locale, band.From, 1) + u"–"_s + FormatChartNumber(locale, band.To, 1);
    return QString::fromUtf8(band.Name) + u" ("_s + range + u')';
}

// Shares WaistCharted with LayoutChart, so the extra height is given exactly when there are enough
// values for the second plot.
bool ChartsWaist(const std::vector<TProgressPoint>& points)
{
    return std::count_if(points.begin(), points.end(), WaistCharted) > 1;
}

std::pair<double, double> ProgressTimeRange(const QDateTime& first, const QDateTime& last)
{
    const double lo = static_cast<double>(first.toMSecsSinceEpoch());
    const double hi = static_cast<double>(last.toMSecsSinceEpoch());
    // The margin is 4% of the span but at least half a day, and a full day when both moments are
    // equal. Visits 100 days apart get 4 days on each side; visits 10 days apart get half a day,
    // as 4% would be only 0.4.
    const double margin = hi > lo ? std::max((hi - lo) * 0.04, kMsPerDay / 2) : kMsPerDay;
    return {lo - margin, hi + margin};
}

TPRProgressChart::TPRProgressChart(QWidget* AOwner) : TPRItem(AOwner)
{
    // Goes through SetLocale so that the default locale also drops its group separators.
    SetLocale(QLocale::system());
}

void TPRProgressChart::SetPoints(std::vector<TProgressPoint> Value)
{
    // The sort is stable, so visits with the same moment keep the order in which they were given.
    std::stable_sort(Value.begin(), Value.end(),
                     [](const TProgressPoint& l, const TProgressPoint& r) { return l.Moment < r.Moment; });
    FPoints = std::move(Value);
    update();
}

void TPRProgressChart::SetLocale(const QLocale& Value)
{
    // "1.234" reads as one and a bit in Spanish: numbers go without group separators.
    FLocale = Value;
    // The flag is added to the options the locale already has, so the caller's other choices are
    // kept.
    FLocale.setNumberOptions(Value.numberOptions() | QLocale::OmitGroupSeparator);
    update();
}

void TPRProgressChart::SetChartHeight(int Value)
{
    // A negative height is ignored and the previous one stays in force.
    if (Value < 0 || Value == FChartHeight)
        return;
    FChartHeight = Value;
    update();
}

// Computes the layout afresh on each call from the current size, points and locale, and leaves the
// widget unchanged. The font and spacing of AMeasure do change.
TProgressChartLayout TPRProgressChart::Layout(TPdfCanvas* AMeasure) const
{
    TProgressChartLayout layout;
    TLayoutBuilder builder(AMeasure, layout);
    const float w = static_cast<float>(width());
    const int growth = ChartsWaist(FPoints) ? WAIST_GROWTH : 0;
    // The chart may not exceed the widget. When it takes the full height, LayoutTable gets a
    // negative room and returns 0 rows.
    const float chartHeight = static_cast<float>(std::min(FChartHeight + growth, height()));
    LayoutChart(builder, layout, FPoints, FLocale, w, chartHeight);
    layout.TableRows = LayoutTable(builder, FPoints, FLocale, w, chartHeight + 12, static_cast<float>(height()));
    return layout;
}
