/*
 * Gives the program its date and time as a day count and its random integers, each from a
 * replaceable function held in static storage. Now and Random ask the installed function first and
 * fall back on the system clock or a Mersenne Twister when it is empty. The system time is split
 * into local calendar fields and joined again by EncodeDateTime.
 */
#include "PdfClock.h"

#include <chrono>
#include <ctime>
#include <random>

namespace {

std::function<TDateTime()>& ClockSource()
{
    static std::function<TDateTime()> source;
    return source;
}

std::function<std::uint32_t(std::uint32_t)>& RandomSource()
{
    static std::function<std::uint32_t(std::uint32_t)> source;
    return source;
}

// Days from 1899-12-30 to a civil date (proleptic Gregorian).
long DaysFromEpoch(int year, int month, int day)
{
    // Howard Hinnant's days_from_civil, shifted from 1970-01-01 to 1899-12-30 (25569 days).
    year -= month <= 2;
    // Division truncates towards zero, so a negative year is lowered by 399 first: year -1 gives
    // era -1 and year of era 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 30 December 1899, doe is 109511 in era 4 and the sum comes to 0, the start of the count.
    return era * 146097 + static_cast<long>(doe) - 719468 + 25569;
}

TDateTime SystemNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(millis));
}

} // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    return static_cast<double>(DaysFromEpoch(year, month, day)) + time;
}

TDateTime Now()
{
    const auto& source = ClockSource();
    return source ? source() : SystemNow();
}

void SetClockForTesting(std::function<TDateTime()> clock) { ClockSource() = std::move(clock); }

std::uint32_t Random(std::uint32_t range)
{
    // Answered before range - 1 can wrap to 4294967295, and without asking an installed source.
    if (range == 0)
        return 0;
    const auto& source = RandomSource();
    if (source)
        return source(range);
    static std::mt19937 generator(static_cast<std::uint32_t>(Now() * 86400000.0));
    return std::uniform_int_distribution<std::uint32_t>(0, range - 1)(generator);
}

void SetRandomForTesting(std::function<std::uint32_t(std::uint32_t)> random) { RandomSource() = std::move(random); }
