/*
 * Builds chart axes: RoundStep finds the step, NiceAxis places the axis on a multiple of it, and
 * FormatChartNumber writes the tick values.
 */
#include "PRChartAxis.h"

#include <cmath>

double RoundStep(double min, double max, int intervals)
{
    double magnitude = std::pow(10.0, std::floor(std::log10((max - min) / intervals)));
    double step = magnitude;
    for (int tries = 0; tries < 4; ++tries, magnitude *= 10) {
        for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
            step = factor * magnitude;
            // Starting below `min` uses up part of the reach: for 4 to 28 in 5 intervals, step 5
            // covers only 0 to 25, so the search goes on to 10.
            if (std::floor(min / step) * step + step * intervals >= max)
                return step;
        }
    }
    return step;
}

TChartAxis NiceAxis(double min, double max, int intervals)
{
    TChartAxis axis;
    axis.Intervals = intervals;
    // RoundStep takes the logarithm of the range, so the range must be above zero.
    if (!(max > min)) {
        min -= 1;
        max += 1;
    }
    axis.Step = RoundStep(min, max, intervals);
    axis.Lo = std::floor(min / axis.Step) * axis.Step;
    // Enough decimals to write the step (2.5 needs one, 0.25 two).
    for (double scaled = axis.Step; axis.Decimals < 3 && std::abs(scaled - std::round(scaled)) > 1e-9; scaled *= 10)
        ++axis.Decimals;
    return axis;
}

QString FormatChartNumber(const QLocale& locale, double value, int decimals)
{
    QString text = locale.toString(value, 'f', decimals);
    // Without decimals the zeros are part of the number: 100 must not become 1.
    if (decimals > 0 && text.contains(locale.decimalPoint())) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}
