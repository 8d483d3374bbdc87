// The value axes of the report's charts: a round step, an axis of equal intervals that covers the
// values, and the numbers written at its ticks. Apart from the series drawn on them.
#pragma once

#include <QLocale>
#include <QString>

// A round step (1, 2, 2.5 or 5 times a power of ten) such that `intervals` steps from the multiple
// of it at or below `min` reach `max`.
double RoundStep(double min, double max, int intervals);

// A value axis from Lo to Lo + Intervals * Step with a round step that covers [min, max].
struct TChartAxis {
    double Lo = 0;
    double Step = 1;
    int Decimals = 0; // enough to write the step
    int Intervals = 5;

    double Hi() const { return Lo + Step * Intervals; }
    double Value(int tick) const { return Lo + Step * tick; }
};

// The axis of `intervals` equal steps over [min, max]; an empty range is widened by one each way.
TChartAxis NiceAxis(double min, double max, int intervals);

// A number with at most `decimals` decimals, without trailing zeros, in the locale's writing.
QString FormatChartNumber(const QLocale& locale, double value, int decimals);
