#include "search_index.h"

#include "register_engine.h"
#include "search_terms.h"

#include <algorithm>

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
    // The longest term is the likeliest to be rare: its entries are walked in list order and each
    // is checked for the other terms by an exact lookup of the same index.
    QStringList ordered = terms;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString sql = QStringLiteral("SELECT %1 FROM search_terms t0 JOIN patients p ON p.id = t0.patient_id"
                                 " WHERE t0.term = ?")
                      .arg(columns);
    for (qsizetype i = 1; i < ordered.size(); ++i)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM search_terms t%1 WHERE t%1.term = ?"
                              " AND t%1.name_key = t0.name_key AND t%1.patient_id = t0.patient_id)")
                   .arg(i);
    sql += QStringLiteral(" ORDER BY t0.name_key, t0.patient_id LIMIT ?");
    QSqlQuery query = PrepareStatement(engine, sql, action);
    for (const QString& term : std::as_const(ordered))
        query.addBindValue(term);
    query.addBindValue(std::max(limit, 0));
    ExecStatement(engine, query, action);
    return query;
}
