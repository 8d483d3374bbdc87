// The fields in which two versions of one visit differ, for a desk choosing between its own
// unsaved visit and the one another desk saved meanwhile.
#pragma once

#include "register_records.h"

#include <QLocale>
#include <QStringList>

// One line per differing field, in the table's order: "Peso (kg): 74 / 72,5" (`mine` first), the
// numbers in `locale`'s form.
QStringList VisitDifferences(const TVisit& mine, const TVisit& theirs, const QLocale& locale);
