// Dates of a patient's record: the birth date as typed, the age it gives on a visit's date, and
// the moments of visits in the clock's day-count form.
#pragma once

#include "PdfClock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Whole years from `birth` to `on`: the birthday counts from its own day on (29 February from
// 1 March in years without it).
int AgeInYears(const QDate& birth, const QDate& on);

// The days from the birth date to the date; negative before birth.
int AgeDaysOn(const QDate& birth, const QDate& date);

// A birth date as typed: day, month and four-digit year separated by "/", "-" or "."; one-digit
// days and months are taken too ("5/3/1980"). Null when the text is no such date.
QDate ParseBirthDate(const QString& text);

// The birth date as the window and its messages write it: "05/03/1980".
QString BirthDateText(const QDate& date);

// The typed birth date when it is a date from 1900 up to `visitDate`; otherwise empty.
std::optional<QDate> UsableBirthDate(const QString& typed, const QDate& visitDate);
// What is wrong with a typed birth date for a visit on `visitDate`, as the message that tells the
// user what to type; empty when nothing is typed or the date is usable.
QString BirthDateProblem(const QString& typed, const QDate& visitDate);

// A local date and time in the clock's day-count form, and back.
TDateTime DateTimeValue(const QDateTime& moment);
QDateTime MomentOf(TDateTime value);
// The clock's now as a local date and time.
QDateTime CurrentMoment();
