// The stored fields of a visit, one table for the schema's column list, the statements that write
// and read a visit and the CSV export, so a field is named in one place.
#pragma once

#include "register_records.h"

#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <span>
#include <variant>

struct TVisitColumn {
    const char* Column;   // in the visits table
    const char* Heading;  // in the CSV export
    std::variant<int TVisit::*, double TVisit::*, bool TVisit::*, QString TVisit::*, QDateTime TVisit::*,
                 std::optional<double> TVisit::*>
        Field;
};

// Every column of the visits table but id and patient_id, in the order the CSV export shows them.
std::span<const TVisitColumn> VisitColumns();

// The text a visit's moment is stored as: local time, ISO 8601 with milliseconds, which sorts
// in time order on every engine.
QString StoredMoment(const QDateTime& moment);
QDateTime MomentFromStored(const QString& text);

// The value bound for a column, and a column's value read back into a visit.
QVariant BoundValue(const TVisitColumn& column, const TVisit& visit);
void StoreValue(const TVisitColumn& column, const QVariant& value, TVisit& visit);

// Qt binds a null QString as SQL NULL; text columns hold an empty text instead.
QString NonNullText(const QString& text);

// The columns' values of a row, from index `first` on, read into a visit.
void StoreRow(const QSqlQuery& row, int first, TVisit& visit);

// "a, b, c" of the column names (each after `prefix`, e.g. "v."), and ":a, :b, :c" of their
// placeholders.
QString VisitColumnList(const char* prefix = "");
QString VisitPlaceholderList();
