// The clock and the pseudo-random generator, each behind a seam so tests can fix them.
#pragma once

#include <cstdint>
#include <functional>

// Days since 30 December 1899; the time of day is the fraction.
using TDateTime = double;

// Current local date and time. Tests replace the source with SetClockForTesting.
TDateTime Now();
// Installs a fixed (or scripted) clock; an empty function restores the system clock.
void SetClockForTesting(std::function<TDateTime()> clock);

// Uniform integer in [0, range); the generator is seeded from the clock on first use.
std::uint32_t Random(std::uint32_t range);
// Replaces the generator; an empty function restores the default one.
void SetRandomForTesting(std::function<std::uint32_t(std::uint32_t)> random);

// Converts a broken-down local time to the day-count form.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
