#include "PatientRegister.h"

#include "register_engine.h"
#include "register_schema.h"
#include "search_index.h"
#include "search_key.h"
#include "search_terms.h"
#include "visit_columns.h"

#include <algorithm>

namespace {

const QString SearchAction = QStringLiteral("buscar en el registro");
const QString ReadAction = QStringLiteral("leer el registro");
const QString SavePatientAction = QStringLiteral("guardar el paciente");
const QString SaveVisitAction = QStringLiteral("guardar la visita");

const QString PatientColumns = QStringLiteral("id, name, female, birth_date, record_number");
const QString PatientOrder = QStringLiteral(" ORDER BY name_key, id");

TPatient PatientFromRow(const QSqlQuery& row)
{
    TPatient patient;
    patient.Id = row.value(0).toLongLong();
    patient.Name = row.value(1).toString();
    patient.Female = row.value(2).toBool();
    if (!row.value(3).isNull())
        patient.BirthDate = QDate::fromString(row.value(3).toString(), Qt::ISODate);
    patient.RecordNumber = row.value(4).toString();
    return patient;
}

QList<TPatient> ReadPatients(TRegisterEngine& engine, QSqlQuery& query, const QString& action)
{
    ExecStatement(engine, query, action);
    QList<TPatient> patients;
    while (query.next())
        patients.append(PatientFromRow(query));
    return patients;
}

// The patient's fields in the order of the insert and update statements' first placeholders.
void BindPatient(QSqlQuery& query, const TPatient& patient)
{
    query.addBindValue(NonNullText(StoredName(patient.Name)));
    query.addBindValue(SearchKey(patient.Name));
    query.addBindValue(patient.Female);
    query.addBindValue(patient.BirthDate.isValid() ? QVariant(patient.BirthDate.toString(Qt::ISODate))
                                                   : QVariant(QMetaType::fromType<QString>()));
    query.addBindValue(NonNullText(StoredName(patient.RecordNumber)));
    query.addBindValue(SearchKey(patient.RecordNumber));
}

// The id a statement ending in RETURNING id gave; the statement is finished so the transaction
// can commit.
qint64 ReturnedId(TRegisterEngine& engine, QSqlQuery& query, const QString& action)
{
    ExecStatement(engine, query, action);
    if (!query.next())
        ThrowRegisterError(engine, query.lastError(), action);
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    return id;
}

qint64 InsertPatient(TRegisterEngine& engine, const TPatient& patient, const QString& action)
{
    QSqlQuery insert = PrepareStatement(
        engine,
        QStringLiteral("INSERT INTO patients (name, name_key, female, birth_date, record_number, record_key)"
                       " VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        action);
    BindPatient(insert, patient);
    const qint64 id = ReturnedId(engine, insert, action);
    IndexPatient(engine, id, SearchKey(patient.Name), SearchKey(patient.RecordNumber), action);
    return id;
}

qint64 InsertVisit(TRegisterEngine& engine, const TVisit& visit, qint64 patientId)
{
    if (!visit.Moment.isValid())
        throw ERegisterError("No se pudo guardar la visita: no tiene fecha.");
    QSqlQuery insert = PrepareStatement(engine,
                                        QStringLiteral("INSERT INTO visits (patient_id, %1) VALUES (:patient_id, %2)"
                                                       " RETURNING id")
                                            .arg(VisitColumnList(), VisitPlaceholderList()),
                                        SaveVisitAction);
    insert.bindValue(QStringLiteral(":patient_id"), patientId);
    for (const TVisitColumn& column : VisitColumns())
        insert.bindValue(QLatin1Char(':') + QLatin1String(column.Column), BoundValue(column, visit));
    return ReturnedId(engine, insert, SaveVisitAction);
}

TVisit VisitFromRow(const QSqlQuery& row)
{
    TVisit visit;
    visit.Id = row.value(0).toLongLong();
    visit.PatientId = row.value(1).toLongLong();
    StoreRow(row, 2, visit);
    return visit;
}

QList<TVisit> ReadVisits(TRegisterEngine& engine, const QString& where, const QVariant& key)
{
    QSqlQuery query = PrepareStatement(
        engine,
        QStringLiteral("SELECT id, patient_id, %1 FROM visits WHERE %2 ORDER BY moment, id").arg(VisitColumnList(), where),
        ReadAction);
    query.addBindValue(key);
    ExecStatement(engine, query, ReadAction);
    QList<TVisit> visits;
    while (query.next())
        visits.append(VisitFromRow(query));
    return visits;
}

void DeleteWhere(TRegisterEngine& engine, const QString& sql, qint64 id, const QString& action)
{
    TWriteTransaction transaction(engine, action);
    QSqlQuery remove = PrepareStatement(engine, sql, action);
    remove.addBindValue(id);
    ExecStatement(engine, remove, action);
    transaction.Commit();
}

} // namespace

TPatientRegister::TPatientRegister(std::unique_ptr<TRegisterEngine> engine) : FEngine(std::move(engine))
{
    BringSchemaUpToDate(*FEngine);
}

TPatientRegister::~TPatientRegister() = default;

int TPatientRegister::LatestSchemaVersion()
{
    return LatestRegisterSchema();
}

QString TPatientRegister::Description() const
{
    return FEngine->Description();
}

QString TPatientRegister::ReadOnlyReason() const
{
    return FEngine->ReadOnlyReason();
}

std::optional<bool> TPatientRegister::Encrypted() const
{
    return FEngine->Encrypted();
}

void TPatientRegister::SetBusyTimeout(std::chrono::milliseconds wait)
{
    FEngine->SetBusyTimeout(wait);
}

QList<TPatient> TPatientRegister::FindPatients(const QString& text, int limit) const
{
    const QStringList terms = QueryTerms(text);
    if (!terms.isEmpty()) {
        QSqlQuery found = FindIndexed(*FEngine, QStringLiteral("p.id, p.name, p.female, p.birth_date, p.record_number"),
                                      terms, limit, SearchAction);
        QList<TPatient> patients;
        while (found.next())
            patients.append(PatientFromRow(found));
        return patients;
    }
    QSqlQuery query = PrepareStatement(
        *FEngine, QStringLiteral("SELECT %1 FROM patients").arg(PatientColumns) + PatientOrder + QStringLiteral(" LIMIT ?"),
        SearchAction);
    query.addBindValue(std::max(limit, 0));
    return ReadPatients(*FEngine, query, SearchAction);
}

QList<TPatient> TPatientRegister::PatientsNamed(const QString& name) const
{
    QSqlQuery query = PrepareStatement(
        *FEngine, QStringLiteral("SELECT %1 FROM patients WHERE name_key = ?").arg(PatientColumns) + PatientOrder,
        SearchAction);
    query.addBindValue(SearchKey(name));
    return ReadPatients(*FEngine, query, SearchAction);
}

std::optional<TPatient> TPatientRegister::Patient(qint64 id) const
{
    QSqlQuery query =
        PrepareStatement(*FEngine, QStringLiteral("SELECT %1 FROM patients WHERE id = ?").arg(PatientColumns), ReadAction);
    query.addBindValue(id);
    const QList<TPatient> found = ReadPatients(*FEngine, query, ReadAction);
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

qint64 TPatientRegister::AddPatient(TPatient& patient)
{
    TWriteTransaction transaction(*FEngine, SavePatientAction);
    const qint64 id = InsertPatient(*FEngine, patient, SavePatientAction);
    transaction.Commit();
    patient.Name = StoredName(patient.Name);
    patient.RecordNumber = StoredName(patient.RecordNumber);
    return patient.Id = id;
}

void TPatientRegister::UpdatePatient(const TPatient& patient)
{
    TWriteTransaction transaction(*FEngine, SavePatientAction);
    QSqlQuery update = PrepareStatement(*FEngine,
                                        QStringLiteral("UPDATE patients SET name = ?, name_key = ?, female = ?,"
                                                       " birth_date = ?, record_number = ?, record_key = ?"
                                                       " WHERE id = ?"),
                                        SavePatientAction);
    BindPatient(update, patient);
    update.addBindValue(patient.Id);
    ExecStatement(*FEngine, update, SavePatientAction);
    if (update.numRowsAffected() != 1)
        throw ERegisterError("No se pudo guardar el paciente: ya no está en el registro.");
    IndexPatient(*FEngine, patient.Id, SearchKey(patient.Name), SearchKey(patient.RecordNumber), SavePatientAction);
    transaction.Commit();
}

qint64 TPatientRegister::AddVisit(TVisit& visit)
{
    TWriteTransaction transaction(*FEngine, SaveVisitAction);
    const qint64 id = InsertVisit(*FEngine, visit, visit.PatientId);
    transaction.Commit();
    return visit.Id = id;
}

void TPatientRegister::UpdateVisit(const TVisit& visit)
{
    if (!visit.Moment.isValid())
        throw ERegisterError("No se pudo guardar la visita: no tiene fecha.");
    QStringList assignments;
    for (const TVisitColumn& column : VisitColumns())
        assignments << QLatin1String(column.Column) + QStringLiteral(" = :") + QLatin1String(column.Column);
    TWriteTransaction transaction(*FEngine, SaveVisitAction);
    QSqlQuery update = PrepareStatement(*FEngine,
                                        QStringLiteral("UPDATE visits SET %1 WHERE id = :id AND patient_id = :patient_id")
                                            .arg(assignments.join(QStringLiteral(", "))),
                                        SaveVisitAction);
    for (const TVisitColumn& column : VisitColumns())
        update.bindValue(QLatin1Char(':') + QLatin1String(column.Column), BoundValue(column, visit));
    update.bindValue(QStringLiteral(":id"), visit.Id);
    update.bindValue(QStringLiteral(":patient_id"), visit.PatientId);
    ExecStatement(*FEngine, update, SaveVisitAction);
    if (update.numRowsAffected() != 1)
        throw ERegisterError("No se pudo guardar la visita: ya no está en el registro.");
    transaction.Commit();
}

qint64 TPatientRegister::AddPatientWithVisit(TPatient& patient, TVisit& visit)
{
    TWriteTransaction transaction(*FEngine, SaveVisitAction);
    const qint64 patientId = InsertPatient(*FEngine, patient, SaveVisitAction);
    const qint64 visitId = InsertVisit(*FEngine, visit, patientId);
    transaction.Commit();
    patient.Name = StoredName(patient.Name);
    patient.RecordNumber = StoredName(patient.RecordNumber);
    patient.Id = visit.PatientId = patientId;
    return visit.Id = visitId;
}

QList<TVisitSummary> TPatientRegister::Visits(qint64 patientId) const
{
    QSqlQuery query = PrepareStatement(*FEngine,
                                       QStringLiteral("SELECT id, moment, weight, bmi, bmi_class_text, daily_energy, waist"
                                                      " FROM visits WHERE patient_id = ? ORDER BY moment, id"),
                                       ReadAction);
    query.addBindValue(patientId);
    ExecStatement(*FEngine, query, ReadAction);
    QList<TVisitSummary> visits;
    while (query.next())
        visits.append(TVisitSummary{query.value(0).toLongLong(), MomentFromStored(query.value(1).toString()),
                                    query.value(2).toDouble(), query.value(3).toDouble(), query.value(4).toString(),
                                    query.value(5).toDouble(),
                                    query.value(6).isNull() ? std::nullopt : std::optional(query.value(6).toDouble())});
    return visits;
}

QList<TVisit> TPatientRegister::PatientVisits(qint64 patientId) const
{
    return ReadVisits(*FEngine, QStringLiteral("patient_id = ?"), patientId);
}

std::optional<TVisit> TPatientRegister::Visit(qint64 id) const
{
    const QList<TVisit> found = ReadVisits(*FEngine, QStringLiteral("id = ?"), id);
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

void TPatientRegister::DeleteVisit(qint64 id)
{
    DeleteWhere(*FEngine, QStringLiteral("DELETE FROM visits WHERE id = ?"), id, QStringLiteral("borrar la visita"));
}

void TPatientRegister::DeletePatient(qint64 id)
{
    DeleteWhere(*FEngine, QStringLiteral("DELETE FROM patients WHERE id = ?"), id, QStringLiteral("borrar el paciente"));
}

void TPatientRegister::Backup(const QString& file) const
{
    FEngine->Backup(file);
}
