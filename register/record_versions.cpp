/*
 * Converts a record's version between the database columns, TRecordVersion and the text shown to
 * users. VersionColumnList and VersionFromRow must keep the same column order, since the row is
 * read by position: with `first` 4, the values come from 4, 5 and 6.
 */
#include "record_versions.h"

#include <QSysInfo>

QString VersionColumnList(const char* prefix)
{
    const QString p = QLatin1String(prefix);
    return QStringLiteral("%1row_version, %1changed_by, %1changed_at").arg(p);
}

TRecordVersion VersionFromRow(const QSqlQuery& row, int first)
{
    TRecordVersion version;
    version.Version = row.value(first).toLongLong();
    version.ChangedBy = row.value(first + 1).toString();
    // Text that is not a valid moment gives an invalid QDateTime, for which ChangeText names the
    // desk without a date.
    version.ChangedAt = QDateTime::fromString(row.value(first + 2).toString(), Qt::ISODateWithMs);
    return version;
}

TRecordVersion NextVersion(const TRecordVersion& read, const QString& desk)
{
    return {read.Version + 1, desk, QDateTime::currentDateTimeUtc()};
}

QString StoredChangeMoment(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QString ChangeText(const TRecordVersion& version)
{
    const QString desk = version.ChangedBy.isEmpty() ? QStringLiteral("otro puesto")
                                                     : QStringLiteral("«%1»").arg(version.ChangedBy);
    if (!version.ChangedAt.isValid())
        return desk;
    const QDateTime local = version.ChangedAt.toLocalTime();
    return QStringLiteral("%1 el %2 a las %3")
        .arg(desk, local.toString(QStringLiteral("dd/MM/yyyy")), local.toString(QStringLiteral("HH:mm")));
}

QString DefaultDeskName()
{
    QString user = qEnvironmentVariable("USER");
    // Without USER it tries LOGNAME, and the fixed word only when that is not set either.
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME", QStringLiteral("usuario"));
    return user + QLatin1Char('@') + QSysInfo::machineHostName();
}
