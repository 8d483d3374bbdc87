// The progress chart item: its layout (axes, bands, series, legend, table of visits), the
// operators it prints, the preview drawn from the same layout, and whole files read back by the
// independent readers.
#include "print_fixture.h"

#include <QImage>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <cmath>
#include <optional>

using ::testing::HasSubstr;

namespace {

const QLocale Spanish(QLocale::Spanish, QLocale::Spain);

TProgressPoint Visit(int day, int month, double weight, double bmi, const char* category, double calories,
                     std::optional<double> waist = std::nullopt)
{
    return {QDateTime(QDate(2025, month, day), QTime(9, 30)), weight, bmi, QString::fromUtf8(category), calories,
            waist};
}

// Three visits of a patient 170 cm tall: weights 70 to 74 kg, BMI from normal into overweight.
std::vector<TProgressPoint> ThreeVisits()
{
    return {Visit(10, 3, 74, 25.61, "Sobrepeso", 2410.4), Visit(6, 1, 70, 24.22, "Peso normal", 2301.25),
            Visit(3, 2, 72, 24.91, "Peso normal", 2355)};
}

// The chart where the report's progress page has it: 584 x 518 at (48, 112) in a panel at
// (48, 16) of a page 760 x 842, so its page rectangle starts at (96, 128).
struct ChartPage {
    TPRPage page;
    TPRLayoutPanel* panel = new TPRLayoutPanel(&page);
    TPRProgressChart* chart = new TPRProgressChart(panel);
    explicit ChartPage(std::vector<TProgressPoint> points = ThreeVisits())
    {
        page.resize(760, 842);
        panel->setGeometry(48, 16, 664, 652);
        chart->setGeometry(48, 112, 584, 518);
        chart->SetLocale(Spanish);
        chart->SetPoints(std::move(points));
    }
    TPdfCanvas* Measure() { return page.InternalDoc()->GetCanvas(); }
    TProgressChartLayout Layout() { return chart->Layout(Measure()); }
    float Width(const TProgressChartLayout::TText& text)
    {
        Measure()->SetFont(text.Bold ? "Arial-Bold" : "Arial", text.FontSize);
        return Measure()->TextWidth(text.Text);
    }
};

const TProgressChartLayout::TText* FindText(const TProgressChartLayout& layout, const std::string& text)
{
    for (const auto& t : layout.Texts)
        if (t.Text == text)
            return &t;
    ADD_FAILURE() << "no text " << text;
    return nullptr;
}

// Where a text of the layout should stand: its left or right end at X, its baseline at Y.
struct Anchor {
    const char* Text;
    bool RightEnd;
    double X;
    double Baseline;
};

void ExpectAnchors(ChartPage& p, const TProgressChartLayout& layout, std::initializer_list<Anchor> anchors)
{
    for (const Anchor& a : anchors) {
        const TProgressChartLayout::TText* text = FindText(layout, a.Text);
        if (!text)
            continue;
        EXPECT_NEAR(text->X + (a.RightEnd ? p.Width(*text) : 0), a.X, 1e-3) << a.Text;
        EXPECT_NEAR(text->Baseline, a.Baseline, 1e-3) << a.Text;
    }
}

// The band rectangles span the plot's width; bottom to top, with their colours.
std::vector<std::pair<QRectF, TPdfColor>> Bands(const TProgressChartLayout& layout)
{
    std::vector<std::pair<QRectF, TPdfColor>> bands;
    for (const auto& shape : layout.Shapes)
        if (shape.Kind == TProgressChartLayout::skFillRect && shape.Points[0].x() == layout.PlotRect.left() &&
            shape.Points[1].x() == layout.PlotRect.right())
            bands.emplace_back(QRectF(shape.Points[0], shape.Points[1]), shape.Color);
    return bands;
}

// Centres of the series' marks: the weight's squares or the BMI's diamonds.
std::vector<QPointF> Marks(const TProgressChartLayout& layout, TPdfColor color)
{
    std::vector<QPointF> centres;
    for (const auto& shape : layout.Shapes) {
        if (shape.Color != color || shape.Kind == TProgressChartLayout::skStroke)
            continue;
        QPointF sum;
        for (const QPointF& p : shape.Points)
            sum += p;
        centres.push_back(sum / static_cast<double>(shape.Points.size()));
    }
    return centres;
}

// A point inside each band, clear of the grid lines and the series: the middle of the band's
// height, a few points right of the plot's left edge.
std::vector<std::pair<QPoint, QRgb>> BandSamples(const TProgressChartLayout& layout, QPoint offset)
{
    std::vector<std::pair<QPoint, QRgb>> samples;
    for (const auto& [rect, color] : Bands(layout))
        samples.emplace_back(offset + QPoint(qRound(rect.left() + 4), qRound(rect.center().y())),
                             PRColor(static_cast<std::uint32_t>(color)).rgb());
    return samples;
}

const QPoint kChartOnPage(96, 128);

} // namespace

TEST(ProgressChart, TextsStandOnTheAxesTheLegendAndTheTable)
{
    ChartPage p;
    const TProgressChartLayout layout = p.Layout();
    const QRectF plot = layout.PlotRect;
    ASSERT_FALSE(plot.isEmpty());
    // Weights 70..74 padded by a kilogram: 68..78 in steps of 2. BMI 24.22..25.61 padded by 1.5:
    // 22..32 in steps of 2. The chart is 300 high, the table's header 10 below its top at 312.
    ExpectAnchors(p, layout,
                  {
                      {"78", true, plot.left() - 5, plot.top() + 3},
                      {"68", true, plot.left() - 5, plot.bottom() + 3},
                      {"32", false, plot.right() + 5, plot.top() + 3},
                      {"22", false, plot.right() + 5, plot.bottom() + 3},
                      {"kg", false, 0, plot.top() - 8},
                      {"Peso (kg)", false, 20, 8},
                      {"Fecha", false, 0, 322},
                      {"Calorías diarias", true, 584, 322},
                      {"6/1/2025 9:30", false, 0, 336},
                      {"24,22", true, 0.52 * 584, 336},
                      {"2301", true, 584, 336},
                      {"Sobrepeso", false, 0.56f * 584, 362},
                      {"2410", true, 584, 362},
                  });
    // Tick labels of the time axis centred under their ticks, the first one kept on the item.
    for (const auto& text : layout.Texts)
        EXPECT_GE(text.X, 0) << text.Text;
    EXPECT_EQ(layout.TableRows, 3);
}

// Dates keep the day first and four digits of year under any locale; numbers follow the locale.
TEST(ProgressChart, DatesReadInSpanishWithTheWholeYearWhateverTheLocale)
{
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                  QLocale(QLocale::Japanese, QLocale::Japan), Spanish}) {
        SCOPED_TRACE(locale.name().toStdString());
        ChartPage p;
        p.chart->SetLocale(locale);
        const TProgressChartLayout layout = p.Layout();
        EXPECT_NE(FindText(layout, "6/1/2025 9:30"), nullptr);
        EXPECT_NE(FindText(layout, "10/3/2025 9:30"), nullptr);
        EXPECT_NE(FindText(layout, locale.toString(24.22, 'f', 2).toStdString()), nullptr);
        // The time axis: six ticks from before the first visit to after the last, each a date.
        const QRegularExpression date(QStringLiteral("^([1-9]|[12][0-9]|3[01])/([1-9]|1[0-2])/2025$"));
        int ticks = 0;
        for (const auto& text : layout.Texts)
            ticks += date.match(QString::fromStdString(text.Text)).hasMatch() &&
                     text.Baseline > layout.PlotRect.bottom() && text.Baseline < layout.PlotRect.bottom() + 20;
        EXPECT_EQ(ticks, 6);
    }
}

TEST(ProgressChart, SeriesAndBandsFollowTheirAxes)
{
    ChartPage p;
    const TProgressChartLayout layout = p.Layout();
    const QRectF plot = layout.PlotRect;
    auto bmiY = [&](double bmi) { return plot.bottom() - (bmi - 22) / 10 * plot.height(); };
    auto weightY = [&](double kg) { return plot.bottom() - (kg - 68) / 10 * plot.height(); };

    // 22..32 shows three classes: normal up to 25, overweight up to 30, obesity above.
    const auto bands = Bands(layout);
    ASSERT_EQ(bands.size(), 3u);
    const double edges[] = {plot.bottom(), bmiY(25), bmiY(30), plot.top()};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_NEAR(bands[i].first.bottom(), edges[i], 1e-6) << i;
        EXPECT_NEAR(bands[i].first.top(), edges[i + 1], 1e-6) << i;
        EXPECT_EQ(bands[i].second, BMI_BANDS[i + 1].Color) << i;
    }

    // The legend's swatches come first; the marks on the plot follow, oldest visit first.
    auto onPlot = [&](std::vector<QPointF> marks) {
        std::erase_if(marks, [&](const QPointF& m) { return !plot.contains(m); });
        return marks;
    };
    const auto weights = onPlot(Marks(layout, PROGRESS_WEIGHT_COLOR));
    const auto bmis = onPlot(Marks(layout, PROGRESS_BMI_COLOR));
    ASSERT_EQ(weights.size(), 3u);
    ASSERT_EQ(bmis.size(), 3u);
    const double kg[] = {70, 72, 74};
    const double bmi[] = {24.22, 24.91, 25.61};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(weights[i].y(), weightY(kg[i]), 1e-6) << i;
        EXPECT_NEAR(bmis[i].y(), bmiY(bmi[i]), 1e-6) << i;
        EXPECT_DOUBLE_EQ(weights[i].x(), bmis[i].x()) << i;
    }
    // 28 days from the first visit to the second, 35 to the third.
    EXPECT_NEAR((weights[1].x() - weights[0].x()) / (weights[2].x() - weights[1].x()), 28.0 / 35.0, 1e-9);
    EXPECT_GT(weights[0].x(), plot.left());
    EXPECT_LT(weights[2].x(), plot.right());

    // One line per series through all the marks; only the BMI's is dashed.
    int weightLines = 0, bmiLines = 0;
    for (const auto& shape : layout.Shapes) {
        if (shape.Kind != TProgressChartLayout::skStroke || shape.Points.size() != 3)
            continue;
        weightLines += shape.Color == PROGRESS_WEIGHT_COLOR && !shape.Dashed;
        bmiLines += shape.Color == PROGRESS_BMI_COLOR && shape.Dashed;
    }
    EXPECT_EQ(weightLines, 1);
    EXPECT_EQ(bmiLines, 1);
}

TEST(ProgressChart, TableListsTheMostRecentVisitsThatFit)
{
    std::vector<TProgressPoint> visits;
    for (int i = 0; i < 40; ++i)
        visits.push_back({QDateTime(QDate(2024, 1, 1).addDays(7 * i), QTime(10, 0)), 80 - 0.25 * i,
                          27.68 - 0.09 * i, QStringLiteral("Sobrepeso"), 2200, std::nullopt});
    ChartPage p(visits);
    const TProgressChartLayout layout = p.Layout();
    // Rows of 13 from 326 down to 518: room for 14, the last of them taken by the note.
    EXPECT_EQ(layout.TableRows, 13);
    ExpectAnchors(p, layout,
                  {
                      {"Se muestran las 13 visitas más recientes de 40.", false, 0, 326 + 13 * 13 + 10},
                      {"8/7/2024 10:00", false, 0, 336}, // visit 28, the oldest listed
                      {"30/9/2024 10:00", false, 0, 336 + 12 * 13},
                  });
    for (const auto& text : layout.Texts)
        EXPECT_LE(text.Baseline, 518) << text.Text;
    EXPECT_EQ(Marks(layout, PROGRESS_WEIGHT_COLOR).size(), 41u); // all 40 charted, and the legend's
}

TEST(ProgressChart, FewOrOddVisitsGiveAFiniteDrawing)
{
    const QDateTime moment(QDate(2025, 5, 2), QTime(8, 0));
    struct Case {
        const char* Name;
        std::vector<TProgressPoint> Points;
        std::size_t WeightMarks; // on the plot
        int TableRows;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"one", {{moment, 60, 22, "Peso normal", 1900, 80}}, 1, 1},
        {"same moment and values", {{moment, 60, 22, "", 1900, 80}, {moment, 60, 22, "", 1900, 80}}, 2, 2},
        {"a weight that is not a number",
         {{moment, 60, 22, "", 1900, 80}, {moment.addDays(1), std::nan(""), 22, "", 1900, 81}},
         1,
         2},
        {"a waist that is not a number",
         {{moment, 60, 22, "", 1900, 80}, {moment.addDays(1), 61, 22.3, "", 1900, std::nan("")}},
         2,
         2},
    };
    for (const Case& c : cases) {
        ChartPage p(c.Points);
        const TProgressChartLayout layout = p.Layout();
        EXPECT_EQ(layout.TableRows, c.TableRows) << c.Name;
        std::size_t onPlot = 0;
        for (const QPointF& m : Marks(layout, PROGRESS_WEIGHT_COLOR))
            onPlot += layout.PlotRect.contains(m);
        EXPECT_EQ(onPlot, c.WeightMarks) << c.Name;
        for (const auto& shape : layout.Shapes)
            for (const QPointF& point : shape.Points)
                EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y())) << c.Name;
        for (const auto& text : layout.Texts)
            EXPECT_TRUE(std::isfinite(text.X) && std::isfinite(text.Baseline)) << c.Name;
        // And it prints.
        PrintedDocument pdf;
        pdf.Print(p.page);
    }
    ChartPage empty(std::vector<TProgressPoint>{});
    EXPECT_TRUE(empty.Layout().PlotRect.isEmpty());
    EXPECT_NE(FindText(empty.Layout(), "No hay visitas que mostrar."), nullptr);
}

TEST(ProgressChart, PrintsPathsInsideOneSavedStateAndTextsAfterIt)
{
    ChartPage p;
    PrintedDocument pdf;
    pdf.Print(p.page);
    const std::string content(pdf.Doc().GetCanvas()->Contents()->Stream().View());

    // Page rectangle from (96, 128) on a page 842 high: item y becomes 714 - y.
    struct Case {
        const char* What;
        const char* Operators;
    };
    const Case cases[] = {
        {"saved state first", "/F0 10 Tf\nq\n"},
        {"weight swatch: solid, 1.5 wide, at legend y 5",
         "0.12 0.47 0.71 RG\n1.5 w\n96 709 m\n112 709 l\nS\n0.12 0.47 0.71 rg\n102 707 4 4 re\nf\n"},
        {"BMI swatch: dashed, its diamond closed and filled",
         "0.78 0.22 0.18 RG\n[4 2] 0 d\n164.23 709 m\n180.23 709 l\nS\n0.78 0.22 0.18 rg\n172.23 712 m\n"
         "175.23 709 l\n172.23 706 l\n169.23 709 l\nh\nf\n"},
        {"grid lines: thin, grey, solid again", "0.78 0.78 0.78 RG\n0.5 w\n[] 0 d\n"},
        {"the table's rule under its header, 13 below its top at 312", "96 389 m\n680 389 l\nS\n"},
        {"shaded second row from 339 to 352", "0.94 0.94 0.94 rg\n96 362 584 13 re\nf\n"},
        {"state restored before the texts, which start with no spacing", "Q\n/F0 8 Tf\n0 0 0 rg\nBT\n116 706 Td\n"
                                                                          "(Peso \\(kg\\)) Tj\nET\n"},
        {"table header in bold at baseline 322", "BT\n96 392 Td\n(Fecha) Tj\nET\n"},
        {"a row's category at 0.56 of the width", "BT\n423.04 378 Td\n(Peso normal) Tj\nET\n"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(content, HasSubstr(c.Operators)) << c.What;
    EXPECT_EQ(CountOf(content, "q\n"), 1);
    EXPECT_EQ(CountOf(content, "Q\n"), 1);
    EXPECT_GT(content.find("BT\n"), content.find("Q\n"));
    EXPECT_EQ(content.find(" Do\n"), std::string::npos);
}

TEST(ProgressChart, PreviewDrawsTheSameLayout)
{
    ChartPage p;
    const TProgressChartLayout layout = p.Layout();
    QImage shot(p.page.size(), QImage::Format_RGB32);
    p.page.render(&shot);
    const auto samples = BandSamples(layout, kChartOnPage);
    ASSERT_EQ(samples.size(), 3u);
    for (const auto& [point, colour] : samples)
        EXPECT_EQ(shot.pixel(point), colour) << point.x() << "," << point.y();
    // The weight's marks in its colour, and ink where the table's header stands.
    for (const QPointF& mark : Marks(layout, PROGRESS_WEIGHT_COLOR))
        EXPECT_EQ(shot.pixel(kChartOnPage + mark.toPoint()), PRColor(PROGRESS_WEIGHT_COLOR).rgb());
    int ink = 0;
    for (int y = 312; y < 324; ++y)
        for (int x = 0; x < 30; ++x)
            ink += qGray(shot.pixel(kChartOnPage + QPoint(x, y))) < 100;
    EXPECT_GT(ink, 10);
}

TEST(ProgressChart, WholeFileReadsBackInEveryReader)
{
    ChartPage p;
    const TProgressChartLayout layout = p.Layout();
    PrintedDocument pdf;
    pdf.Print(p.page);
    pdf.SaveAndCheck("progress_chart.pdf");
    for (const char* text : {"Peso normal (18,5–25)", "Obesidad (30 o más)", "Calorías diarias",
                             "3/2/2025 9:30", "24,91", "Sobrepeso"})
        EXPECT_THAT(pdf.Text(), HasSubstr(text));
    // Vector drawing only: no image anywhere in the file.
    const ToolResult images = RunTool("pdfimages -list '" + pdf.Path() + "'");
    EXPECT_EQ(images.ExitCode, 0);
    EXPECT_EQ(CountOf(images.Output, "\n"), 2) << images.Output; // the list's two header lines

    // MuPDF renders the bands where the layout put them, one pixel per point.
    const std::string png = TestFile("progress_chart.png");
    const ToolResult draw = RunTool("mutool draw -q -r 72 -o '" + png + "' '" + pdf.Path() + "' 1");
    ASSERT_EQ(draw.ExitCode, 0) << draw.Output;
    const QImage rendered(QString::fromStdString(png));
    ASSERT_EQ(rendered.size(), QSize(760, 842));
    // Colours are written with two decimals, so a channel may be one off.
    for (const auto& [point, colour] : BandSamples(layout, kChartOnPage)) {
        const QRgb pixel = rendered.pixel(point);
        for (const int shift : {0, 8, 16})
            EXPECT_NEAR((pixel >> shift) & 0xFF, (colour >> shift) & 0xFF, 1) << point.x() << "," << point.y();
    }
}

// Three visits with waists 84, 86.5 and 88 cm, oldest first, as the assessment stores them.
std::vector<TProgressPoint> ThreeVisitsWithWaist()
{
    return {Visit(10, 3, 74, 25.61, "Sobrepeso", 2410.4, 88), Visit(6, 1, 70, 24.22, "Peso normal", 2301.25, 84),
            Visit(3, 2, 72, 24.91, "Peso normal", 2355, 86.5)};
}

TEST(ProgressChart, TheWaistHasAPlotOfItsOwnUnderTheWeightOnTheSameDates)
{
    ChartPage p(ThreeVisitsWithWaist());
    const TProgressChartLayout layout = p.Layout();
    const QRectF plot = layout.PlotRect;
    const QRectF waist = layout.WaistPlotRect;
    ASSERT_FALSE(plot.isEmpty());
    ASSERT_FALSE(waist.isEmpty());
    // The chart grows from 300 to 380 for it. The legend takes two rows (to 24), the plots start
    // 20 below; the waist's is 96 high down to 380 - 16 = 364, and 22 under the weight's.
    EXPECT_DOUBLE_EQ(plot.top(), 44);
    EXPECT_DOUBLE_EQ(waist.bottom(), 364);
    EXPECT_DOUBLE_EQ(waist.top(), 268);
    EXPECT_DOUBLE_EQ(plot.bottom(), 246);
    EXPECT_DOUBLE_EQ(waist.left(), plot.left());
    EXPECT_DOUBLE_EQ(waist.right(), plot.right());

    // Waists 84..88 padded by a centimetre: 82..92 in steps of 2, labelled on the left. The
    // dates stand under the waist's plot only, the table's header 12 below the chart.
    ExpectAnchors(p, layout,
                  {
                      {"92", true, waist.left() - 5, waist.top() + 3},
                      {"82", true, waist.left() - 5, waist.bottom() + 3},
                      // The legend's entry after "Peso (kg)" and "IMC": 20 + 34.232 + 14 + 20 + 14.664
                      // + 14, and its swatch's 20.
                      {"Cintura (cm)", false, 136.896, 8},
                      {"Fecha", false, 0, 402},
                      {"86,5", true, 0.59 * 584, 429},
                      {"Peso normal", false, 0.62f * 584, 416},
                      {"2410", true, 584, 442},
                  });
    int waistTitles = 0, dates = 0;
    for (const auto& text : layout.Texts) {
        waistTitles += text.Text == "Cintura (cm)" && text.Bold && text.Color == PROGRESS_WAIST_COLOR &&
                       text.X == 0 && text.Baseline == waist.top() - 8;
        if (text.Text.find('/') != std::string::npos && text.Baseline < 380) {
            EXPECT_EQ(text.Baseline, waist.bottom() + 12) << text.Text;
            ++dates;
        }
    }
    EXPECT_EQ(waistTitles, 1);
    EXPECT_EQ(dates, 6); // one under each tick

    // Triangles on the waist's plot under the weight's squares, one solid line through them.
    std::vector<QPointF> waists, weights;
    for (const QPointF& m : Marks(layout, PROGRESS_WAIST_COLOR))
        if (waist.contains(m))
            waists.push_back(m);
    for (const QPointF& m : Marks(layout, PROGRESS_WEIGHT_COLOR))
        if (plot.contains(m))
            weights.push_back(m);
    ASSERT_EQ(waists.size(), 3u);
    ASSERT_EQ(weights.size(), 3u);
    const double cm[] = {84, 86.5, 88};
    for (int i = 0; i < 3; ++i) {
        // A triangle's centroid lies a sixth of a point below its point's (3.5 up, 2.5 down).
        EXPECT_NEAR(waists[i].y(), 364 - (cm[i] - 82) / 10 * 96 + 0.5, 1e-6) << i;
        EXPECT_NEAR(waists[i].x(), weights[i].x(), 1e-6) << i;
    }
    int waistLines = 0;
    for (const auto& shape : layout.Shapes)
        waistLines += shape.Kind == TProgressChartLayout::skStroke && shape.Color == PROGRESS_WAIST_COLOR &&
                      shape.Points.size() == 3 && !shape.Dashed;
    EXPECT_EQ(waistLines, 1);
    EXPECT_EQ(layout.TableRows, 3);
}

TEST(ProgressChart, OneWaistIsListedButNotCharted)
{
    std::vector<TProgressPoint> visits = ThreeVisitsWithWaist();
    visits[0].Waist.reset();
    visits[2].Waist = std::nan("");
    ChartPage p(visits);
    const TProgressChartLayout layout = p.Layout();
    EXPECT_TRUE(layout.WaistPlotRect.isEmpty());
    // The chart keeps its 300: the table's header at 322, the one waist in its column.
    ExpectAnchors(p, layout, {{"Cintura (cm)", true, 0.59 * 584, 322}, {"84", true, 0.59 * 584, 336}});
    for (const auto& text : layout.Texts)
        EXPECT_NE(text.Text, "86,5");
    for (const QPointF& m : Marks(layout, PROGRESS_WAIST_COLOR))
        ADD_FAILURE() << "a waist mark at " << m.x() << "," << m.y();
}

TEST(ProgressChart, TheWaistPrintsAsVectorsAndReadsBack)
{
    ChartPage p(ThreeVisitsWithWaist());
    const TProgressChartLayout layout = p.Layout();
    PrintedDocument pdf;
    pdf.Print(p.page);
    pdf.SaveAndCheck("progress_chart_waist.pdf");
    for (const char* text : {"Cintura (cm)", "86,5", "92", "82"})
        EXPECT_THAT(pdf.Text(), HasSubstr(text));
    const std::string content(pdf.Doc().GetCanvas()->Contents()->Stream().View());
    EXPECT_THAT(content, HasSubstr("0.18 0.55 0.34 RG\n")); // the waist's line
    const ToolResult images = RunTool("pdfimages -list '" + pdf.Path() + "'");
    EXPECT_EQ(CountOf(images.Output, "\n"), 2) << images.Output;

    // MuPDF draws the waist's marks where the layout put them, in the waist's colour.
    const std::string png = TestFile("progress_chart_waist.png");
    const ToolResult draw = RunTool("mutool draw -q -r 72 -o '" + png + "' '" + pdf.Path() + "' 1");
    ASSERT_EQ(draw.ExitCode, 0) << draw.Output;
    const QImage rendered(QString::fromStdString(png));
    int onPlot = 0;
    for (const QPointF& mark : Marks(layout, PROGRESS_WAIST_COLOR)) {
        if (!layout.WaistPlotRect.contains(mark))
            continue;
        ++onPlot;
        const QRgb pixel = rendered.pixel(kChartOnPage + mark.toPoint());
        EXPECT_NEAR(qRed(pixel), 46, 2);
        EXPECT_NEAR(qGreen(pixel), 139, 2);
        EXPECT_NEAR(qBlue(pixel), 87, 2);
    }
    EXPECT_EQ(onPlot, 3);
}
