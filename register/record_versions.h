// The version every stored patient and visit carries (how many times saved, by which desk, when),
// as the register's statements read and write it.
#pragma once

#include "register_records.h"

#include <QSqlQuery>
#include <QString>

// "row_version, changed_by, changed_at", each after `prefix` (e.g. "p.").
QString VersionColumnList(const char* prefix = "");
// The three columns of a row, from index `first` on.
TRecordVersion VersionFromRow(const QSqlQuery& row, int first);
// What a save by `desk` now writes over the version it read (a new record reads version 0).
TRecordVersion NextVersion(const TRecordVersion& read, const QString& desk);
// The moment as the changed_at column holds it: UTC, ISO 8601 with milliseconds, so desks in
// different time zones compare alike.
QString StoredChangeMoment(const QDateTime& moment);
// "«desk» el 17/12/2026 a las 10:32", in local time, for the user's messages.
QString ChangeText(const TRecordVersion& version);

// The desk this program runs at unless the register is told another: "<user>@<host>".
QString DefaultDeskName();
