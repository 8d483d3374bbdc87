/*
 * Reads birth dates as typed, computes ages from them, and converts moments between QDateTime and
 * the clock's count of days. ParseBirthDate only asks for a real calendar date; UsableBirthDate
 * adds the allowed range, and BirthDateProblem calls both to choose its message.
 */
#include "patient_dates.h"

#include "bmi_for_age.h"

#include <QRegularExpression>

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QDate kEarliestBirth(1900, 1, 1);
constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;

std::chrono::year_month_day Ymd(const QDate& date)
{
    return std::chrono::year_month_day{std::chrono::year(date.year()), std::chrono::month(unsigned(date.month())),
                                       std::chrono::day(unsigned(date.day()))};
}

} // namespace

int AgeInYears(const QDate& birth, const QDate& on)
{
    int years = on.year() - birth.year();
    // The difference of years is one too many until the birthday is reached: born 15/06/1980, on
    // 14/06/2020, 40 becomes 39.
    if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day()))
        --years;
    return years;
}

int AgeDaysOn(const QDate& birth, const QDate& date)
{
    return AgeInDays(Ymd(birth), Ymd(date));
}

QDate ParseBirthDate(const QString& text)
{
    static const QRegularExpression form(uR"(^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{4})\s*$)"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    // The pattern lets 31/02/2020 through, but QDate then makes an invalid date of it, so callers
    // must test isValid.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString BirthDateText(const QDate& date)
{
    return date.toString(u"dd/MM/yyyy"_s);
}

std::optional<QDate> UsableBirthDate(const QString& typed, const QDate& visitDate)
{
    const QDate date = ParseBirthDate(typed);
    if (!date.isValid() || date < kEarliestBirth || date > visitDate)
        return std::nullopt;
    return date;
}

QString BirthDateProblem(const QString& typed, const QDate& visitDate)
{
    if (typed.trimmed().isEmpty() || UsableBirthDate(typed, visitDate))
        return {};
    if (!ParseBirthDate(typed).isValid())
        return u"Fecha de nacimiento: escriba la fecha como dd/mm/aaaa, por ejemplo 25/03/1980, o deje el campo "
               u"vacío."_s;
    return u"Fecha de nacimiento: escriba una fecha dd/mm/aaaa desde el %1 hasta el %2, la fecha de la valoración."_s
        .arg(BirthDateText(kEarliestBirth), BirthDateText(visitDate));
}

TDateTime DateTimeValue(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                          time.msec());
}

QDateTime MomentOf(TDateTime value)
{
    const qint64 total = std::llround(value * kMsPerDay);
    // Days are rounded down, also for negative values, so msOfDay stays between 0 and 86,399,999;
    // plain division would leave a negative time there, which QTime cannot hold. For 1.75 the
    // total is 151,200,000 ms: day 1 and 64,800,000 ms, which is 31/12/1899 18:00.
    const qint64 days = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
    const int msOfDay = static_cast<int>(total - days * kMsPerDay);
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime::fromMSecsSinceStartOfDay(msOfDay));
}

QDateTime CurrentMoment()
{
    return MomentOf(Now());
}
