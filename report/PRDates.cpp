/*
 * Writes dates with fixed patterns, day and month unpadded and the year padded to four digits, and
 * adds the time unless it is midnight.
 */
#include "PRDates.h"

using namespace Qt::StringLiterals;

QString SpanishDate(const QDate& ADate)
{
    return u"%1/%2/%3"_s.arg(ADate.day()).arg(ADate.month()).arg(ADate.year(), 4, 10, QChar(u'0'));
}

QString SpanishDateTime(const QDateTime& AMoment)
{
    const QDateTime local = AMoment.toLocalTime();
    const QTime time = local.time();
    const QString date = SpanishDate(local.date());
    if (time == QTime(0, 0))
        return date;
    return date + u" %1:%2"_s.arg(time.hour()).arg(time.minute(), 2, 10, QChar(u'0'));
}
