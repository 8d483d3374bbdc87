// Dates as the program writes them for people: in Spanish, day/month/four-digit year, whatever
// the session's locale.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// "7/10/2015".
QString SpanishDate(const QDate& ADate);
// "7/10/2015 15:01" in local time; the date alone at exactly midnight.
QString SpanishDateTime(const QDateTime& AMoment);
