// The search index of the register: the table of terms (search_terms.h) each patient is found by,
// with the patient's folded name beside each term so that the index itself is in list order.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

class TRegisterEngine;

// The schema step that creates the index (and the patients' list-order index) and fills it for
// the patients already stored.
void CreateSearchIndex(TRegisterEngine& engine, const QString& action);

// Replaces the patient's terms, inside the caller's write transaction.
void IndexPatient(TRegisterEngine& engine, qint64 patientId, const QString& nameKey, const QString& recordKey,
                  const QString& action);

// The statement, executed, that reads `columns` (of the patients table, aliased "p") of the first
// `limit` patients having every one of `terms` (QueryTerms, not empty), in list order: folded
// name, then id. Several terms start from the rarest term's entries when it is rare, and are
// merged in list order when all are common.
QSqlQuery FindIndexed(TRegisterEngine& engine, const QString& columns, const QStringList& terms, int limit,
                      const QString& action);
