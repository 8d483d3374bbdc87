#include "search_index.h"

#include "register_engine.h"
#include "search_terms.h"

#include <algorithm>
#include <utility>

namespace {

// Terms go in rows of this many per statement; the last statement repeats its last term, which
// ON CONFLICT DO NOTHING drops, so one prepared statement serves every patient.
constexpr int TermsPerStatement = 32;

void InsertTerms(TRegisterEngine& engine, qint64 patientId, const QString& nameKey, const QString& recordKey,
                 const QString& action)
{
    const QStringList terms = SearchTerms(nameKey, recordKey);
    if (terms.isEmpty())
        return;
    QStringList rows;
    for (int i = 0; i < TermsPerStatement; ++i)
        rows.append(QStringLiteral("(?, ?, ?)"));
    QSqlQuery insert = PrepareStatement(engine,
                                        QStringLiteral("INSERT INTO search_terms (term, name_key, patient_id) VALUES ") +
                                            rows.join(QStringLiteral(", ")) + QStringLiteral(" ON CONFLICT DO NOTHING"),
                                        action);
    for (qsizetype first = 0; first < terms.size(); first += TermsPerStatement) {
        for (int i = 0; i < TermsPerStatement; ++i) {
            insert.bindValue(3 * i, terms.at(std::min(first + i, terms.size() - 1)));
            insert.bindValue(3 * i + 1, nameKey);
            insert.bindValue(3 * i + 2, patientId);
        }
        ExecStatement(engine, insert, action);
    }
}

// A term with fewer entries than this is rare: starting from it, each of its entries looked up in the
// other terms' entries, costs little whatever the register's size. Counting up to it costs about
// as much as reading that many entries.
constexpr qint64 RareEntries = 512;

// The patients having `term`, counted no further than RareEntries.
qint64 CappedEntries(TRegisterEngine& engine, const QString& term, const QString& action)
{
    QSqlQuery count = PrepareStatement(
        engine, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM search_terms WHERE term = ? LIMIT ?) e"), action);
    count.addBindValue(term);
    count.addBindValue(RareEntries);
    ExecStatement(engine, count, action);
    return count.next() ? count.value(0).toLongLong() : RareEntries;
}

} // namespace

void CreateSearchIndex(TRegisterEngine& engine, const QString& action)
{
    for (const QString& statement :
         {QStringLiteral("CREATE TABLE search_terms ("
                         " term TEXT NOT NULL,"
                         " name_key TEXT NOT NULL,"
                         " patient_id BIGINT NOT NULL REFERENCES patients (id) ON DELETE CASCADE,"
                         " PRIMARY KEY (term, name_key, patient_id))") +
              engine.KeyOnlyTable(),
          QStringLiteral("CREATE INDEX search_terms_by_patient ON search_terms (patient_id)"),
          // The list without a search, and the whole-name lookups, read the patients in this order.
          QStringLiteral("DROP INDEX patients_by_name_key"),
          QStringLiteral("CREATE INDEX patients_in_order ON patients (name_key, id)")})
        ExecFixed(engine, statement, action);
    QSqlQuery patients =
        PrepareStatement(engine, QStringLiteral("SELECT id, name_key, record_key FROM patients"), action);
    ExecStatement(engine, patients, action);
    while (patients.next())
        InsertTerms(engine, patients.value(0).toLongLong(), patients.value(1).toString(), patients.value(2).toString(),
                    action);
}

void IndexPatient(TRegisterEngine& engine, qint64 patientId, const QString& nameKey, const QString& recordKey,
                  const QString& action)
{
    QSqlQuery remove = PrepareStatement(engine, QStringLiteral("DELETE FROM search_terms WHERE patient_id = ?"), action);
    remove.addBindValue(patientId);
    ExecStatement(engine, remove, action);
    InsertTerms(engine, patientId, nameKey, recordKey, action);
}

QSqlQuery FindIndexed(TRegisterEngine& engine, const QString& columns, const QStringList& terms, int limit,
                      const QString& action)
{
    // The rarest term first, the longest among equals (likelier rare when the counts stop at the cap).
    QList<std::pair<qint64, QString>> counted;
    for (const QString& term : terms)
        counted.append({terms.size() > 1 ? CappedEntries(engine, term, action) : 0, term});
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.size() > b.second.size();
    });
    QStringList ordered;
    for (const auto& [entries, term] : std::as_const(counted))
        ordered.append(term);
    const bool rareFirst = terms.size() == 1 || counted.front().first < RareEntries;

    QString sql;
    if (rareFirst) {
        // The rare term's entries are walked in list order and each is looked up in the others'.
        sql = QStringLiteral("SELECT %1 FROM search_terms t0 JOIN patients p ON p.id = t0.patient_id"
                             " WHERE t0.term = ?")
                  .arg(columns);
        for (qsizetype i = 1; i < ordered.size(); ++i)
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM search_terms t%1 WHERE t%1.term = ?"
                                  " AND t%1.name_key = t0.name_key AND t%1.patient_id = t0.patient_id)")
                       .arg(i);
        sql += QStringLiteral(" ORDER BY t0.name_key, t0.patient_id LIMIT ?");
    } else {
        // Every term common: their entries, each list already in list order, are merged side by side
        // up to the limit, which reads them in sequence instead of looking each one up.
        QStringList lists;
        for (qsizetype i = 0; i < ordered.size(); ++i)
            lists.append(QStringLiteral("SELECT name_key, patient_id FROM search_terms WHERE term = ?"));
        sql = QStringLiteral("SELECT %1 FROM (%2 ORDER BY 1, 2 LIMIT ?) t JOIN patients p ON p.id = t.patient_id"
                             " ORDER BY t.name_key, t.patient_id")
                  .arg(columns, lists.join(QStringLiteral(" INTERSECT ")));
    }
    QSqlQuery query = PrepareStatement(engine, sql, action);
    for (const QString& term : std::as_const(ordered))
        query.addBindValue(term);
    query.addBindValue(std::max(limit, 0));
    ExecStatement(engine, query, action);
    return query;
}
