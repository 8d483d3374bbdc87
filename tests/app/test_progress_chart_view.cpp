// The progress chart on screen: the series over the visit dates, the BMI classes shaded between
// their bounds, the empty chart, and the pixels of a rendered chart.
#include "progress_chart.h"

#include <QAreaSeries>
#include <QDateTimeAxis>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <optional>

namespace {

TProgressPoint Visit(int day, int month, double weight, double bmi, std::optional<double> waist = std::nullopt)
{
    return {QDateTime(QDate(2025, month, day), QTime(9, 30)), weight, bmi, QString(), 2000, waist};
}

// Given out of order, as nothing promises otherwise.
std::vector<TProgressPoint> ThreeVisits()
{
    return {Visit(10, 3, 74, 25.61), Visit(6, 1, 70, 24.22), Visit(3, 2, 72, 24.91)};
}

qreal At(int day, int month) { return static_cast<qreal>(QDateTime(QDate(2025, month, day), QTime(9, 30)).toMSecsSinceEpoch()); }

int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

} // namespace

TEST(ProgressChartView, SeriesFollowTheVisitDatesOverTheShadedClasses)
{
    TProgressChartView view;
    view.SetPoints(ThreeVisits());

    const QList<QPointF> weights = view.WeightSeries()->points();
    const QList<QPointF> bmis = view.BmiSeries()->points();
    ASSERT_EQ(weights.size(), 3);
    ASSERT_EQ(bmis.size(), 3);
    const qreal moments[] = {At(6, 1), At(3, 2), At(10, 3)};
    const double kg[] = {70, 72, 74};
    const double bmi[] = {24.22, 24.91, 25.61};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(weights[i], QPointF(moments[i], kg[i])) << i;
        EXPECT_EQ(bmis[i], QPointF(moments[i], bmi[i])) << i;
    }
    EXPECT_LT(view.TimeAxis()->min().toMSecsSinceEpoch(), moments[0]);
    EXPECT_GT(view.TimeAxis()->max().toMSecsSinceEpoch(), moments[2]);
    EXPECT_LE(view.WeightAxis()->min(), 69);
    EXPECT_GE(view.WeightAxis()->max(), 75);
    EXPECT_TRUE(view.WeightSeries()->attachedAxes().contains(view.WeightAxis()));
    EXPECT_TRUE(view.BmiSeries()->attachedAxes().contains(view.BmiAxis()));

    // The classes the BMI axis reaches, from its bottom to its top with no gap, each on the
    // BMI axis and in its class's colour.
    const QList<QAreaSeries*>& bands = view.Bands();
    ASSERT_GE(bands.size(), 2);
    double bottom = view.BmiAxis()->min();
    std::size_t first = 0;
    while (!(BMI_BANDS[first].To > bottom))
        ++first;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const TBmiBand& band = BMI_BANDS[first + static_cast<std::size_t>(i)];
        const QList<QPointF> lower = bands[i]->lowerSeries()->points();
        const QList<QPointF> upper = bands[i]->upperSeries()->points();
        EXPECT_DOUBLE_EQ(lower.front().y(), bottom) << i;
        EXPECT_DOUBLE_EQ(upper.front().y(), std::min(band.To, view.BmiAxis()->max())) << i;
        EXPECT_EQ(bands[i]->brush().color(), PRColor(static_cast<std::uint32_t>(band.Color))) << i;
        EXPECT_TRUE(bands[i]->name().startsWith(QString::fromUtf8(band.Name) + QStringLiteral(" ("))) << i;
        EXPECT_TRUE(bands[i]->attachedAxes().contains(view.BmiAxis())) << i;
        bottom = upper.front().y();
    }
    EXPECT_DOUBLE_EQ(bottom, view.BmiAxis()->max());
}

// The dates under the chart: day first and the whole year, under any locale of the session.
TEST(ProgressChartView, TheTimeAxisWritesDatesWithTheWholeYear)
{
    const QLocale session;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                  QLocale(QLocale::Spanish, QLocale::Spain)}) {
        QLocale::setDefault(locale);
        TProgressChartView view;
        view.SetPoints(ThreeVisits());
        const QString format = view.TimeAxis()->format();
        EXPECT_EQ(QDateTime(QDate(2025, 1, 6), QTime(9, 30)).toString(format), QStringLiteral("6/1/2025"))
            << locale.name().toStdString();
        EXPECT_EQ(QDateTime(QDate(2025, 12, 31), QTime(0, 0)).toString(format), QStringLiteral("31/12/2025"))
            << locale.name().toStdString();
        // Two visits of one morning: the ticks are hours apart and say the time too.
        const TProgressPoint later{QDateTime(QDate(2025, 1, 6), QTime(11, 5)), 69.5, 24.05, QString(), 2000, {}};
        view.SetPoints({Visit(6, 1, 70, 24.22), later});
        EXPECT_EQ(QDateTime(QDate(2025, 1, 6), QTime(9, 30)).toString(view.TimeAxis()->format()),
                  QStringLiteral("6/1/2025 9:30"))
            << locale.name().toStdString();
    }
    QLocale::setDefault(session);
}

TEST(ProgressChartView, AnEmptyChartSaysSoAndFillsAgain)
{
    TProgressChartView view;
    view.SetPoints(ThreeVisits());
    view.SetPoints({});
    EXPECT_EQ(view.chart()->title(), QStringLiteral("No hay visitas que mostrar."));
    EXPECT_EQ(view.WeightSeries()->count(), 0);
    EXPECT_TRUE(view.Bands().isEmpty());
    EXPECT_FALSE(view.TimeAxis()->isVisible());

    std::vector<TProgressPoint> two = ThreeVisits();
    two.pop_back();
    view.SetPoints(two);
    EXPECT_TRUE(view.chart()->title().isEmpty());
    EXPECT_TRUE(view.TimeAxis()->isVisible());
    EXPECT_EQ(view.WeightSeries()->count(), 2);
    EXPECT_EQ(view.chart()->series().size(), view.Bands().size() + 2);
}

TEST(ProgressChartView, RenderedChartShowsTheBandsAndTheWeightLine)
{
    TProgressChartView view;
    view.resize(700, 420);
    view.SetPoints(ThreeVisits());
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const TBmiBand& band : BMI_BANDS) {
        const bool shown = band.To > view.BmiAxis()->min() && band.From < view.BmiAxis()->max();
        // Legend swatches are small; a band shaded on the plot covers thousands of pixels.
        const int pixels = CountPixels(shot, PRColor(static_cast<std::uint32_t>(band.Color)).rgb());
        if (shown)
            EXPECT_GT(pixels, 5000) << band.Name;
        else
            EXPECT_LT(pixels, 500) << band.Name;
    }
    EXPECT_GT(CountPixels(shot, PRColor(PROGRESS_WEIGHT_COLOR).rgb()), 100);
}

TEST(ProgressChartView, TheWaistHasAChartOfItsOwnOnTheWeightsDates)
{
    // Out of order; the first visit has no waist, the last one's is not a number.
    const std::vector<TProgressPoint> visits = {Visit(10, 3, 74, 25.61, 88), Visit(6, 1, 70, 24.22),
                                                Visit(3, 2, 72, 24.91, 86.5), Visit(24, 3, 73, 25.26, std::nan("")),
                                                Visit(17, 3, 73, 25.26, 87)};
    TProgressChartView weight;
    weight.SetPoints(visits);
    TWaistChartView waist;
    waist.resize(700, 200);
    waist.SetPoints(visits);
    EXPECT_EQ(waist.WaistSeries()->points(),
              QList<QPointF>({{At(3, 2), 86.5}, {At(10, 3), 88}, {At(17, 3), 87}}));
    EXPECT_EQ(waist.WaistSeries()->name(), QStringLiteral("Cintura (cm)"));
    EXPECT_EQ(waist.WaistAxis()->titleText(), QStringLiteral("Cintura (cm)"));
    // 86.5 to 88 cm with a centimetre around: 85 to 89 in four steps of 1, room for each label on
    // a short chart.
    EXPECT_EQ(waist.WaistAxis()->min(), 85);
    EXPECT_EQ(waist.WaistAxis()->max(), 89);
    EXPECT_EQ(waist.WaistAxis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(waist.WaistAxis()->tickInterval(), 1);
    // Every visit's dates, as the weight's chart has them, so the two charts line up.
    EXPECT_EQ(waist.TimeAxis()->min(), weight.TimeAxis()->min());
    EXPECT_EQ(waist.TimeAxis()->max(), weight.TimeAxis()->max());
    const QImage shot = waist.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountPixels(shot, PRColor(PROGRESS_WAIST_COLOR).rgb()), 100);

    // One waist is no curve.
    waist.SetPoints({Visit(6, 1, 70, 24.22, 84), Visit(3, 2, 72, 24.91)});
    EXPECT_EQ(waist.WaistSeries()->count(), 0);
}
