/*
 * Keeps patients and their visits in an SQL database reached through one engine, whose schema the
 * constructor brings up to date. Reads select fixed column lists and build records by column
 * position, so each list and its row reader must change together. Saves open a write transaction,
 * look for an earlier attempt or compare row versions inside it, write, commit, and copy the
 * stored state into the caller's record last. A save that throws before its commit therefore
 * leaves that record as typed, apart from a newly made save key, and it can be tried again.
 */
#include "PatientRegister.h"

#include "record_versions.h"
#include "register_engine.h"
#include "register_schema.h"
#include "search_index.h"
#include "search_key.h"
#include "search_terms.h"
#include "visit_columns.h"

#include <QUuid>

#include <algorithm>

namespace {

// Infinitive phrases, because they complete sentences such as "No se pudo %1: ..." in the error
// messages.
const QString SearchAction = QStringLiteral("buscar en el registro");
const QString ReadAction = QStringLiteral("leer el registro");
const QString SavePatientAction = QStringLiteral("guardar el paciente");
const QString SaveVisitAction = QStringLiteral("guardar la visita");

// The order is fixed by PatientFromRow: five patient columns at 0 to 4, then the version columns
// from 5.
const QString PatientColumns = QStringLiteral("id, name, female, birth_date, record_number, ") + VersionColumnList();
// The same columns in the same order for the indexed search, whose rows PatientFromRow reads too;
// the prefix is the alias of the patients table there.
const QString FoundPatientColumns =
    QStringLiteral("p.id, p.name, p.female, p.birth_date, p.record_number, ") + VersionColumnList("p.");
// Ends in a comma because VisitColumnList() is appended directly after it. The version columns
// take positions 2 to 4, so the visit's own begin at 5.
const QString VisitReadColumns = QStringLiteral("id, patient_id, ") + VersionColumnList() + QStringLiteral(", ");

// How long a patient another desk saved counts as "just created" for a desk creating the same.
constexpr qint64 JustCreatedSeconds = 15 * 60;
// The id settles ties, so patients with equal name keys come in the same order on each call.
const QString PatientOrder = QStringLiteral(" ORDER BY name_key, id");

TPatient PatientFromRow(const QSqlQuery& row)
{
    TPatient patient;
    patient.Id = row.value(0).toLongLong();
    patient.Name = row.value(1).toString();
    patient.Female = row.value(2).toBool();
    // A NULL birth date leaves the QDate invalid, which is how an unknown date is held in memory;
    // BindPatient does the reverse.
    if (!row.value(3).isNull())
        patient.BirthDate = QDate::fromString(row.value(3).toString(), Qt::ISODate);
    patient.RecordNumber = row.value(4).toString();
    patient.Saved = VersionFromRow(row, 5);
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
    // Binds six values: name, its key, sex, birth date, record number, its key. The keys must come
    // from SearchKey, since PatientsNamed and RefuseJustCreated compare them with keys made the
    // same way.
    query.addBindValue(NonNullText(StoredName(patient.Name)));
    query.addBindValue(SearchKey(patient.Name));
    query.addBindValue(patient.Female);
    // An invalid date is bound as a null of string type, so the column gets NULL rather than an
    // empty text.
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
    // An insert skipped by ON CONFLICT DO NOTHING returns no row either, so it is reported as an
    // error here and not as an id.
    if (!query.next())
        ThrowRegisterError(engine, query.lastError(), action);
    // Read before finish(), which gives up the current row.
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    return id;
}

// Binds row_version, changed_by and changed_at. In the patient statements these follow the six
// values of BindPatient, so the call order there is part of the SQL.
void BindVersion(QSqlQuery& query, const TRecordVersion& version)
{
    query.addBindValue(version.Version);
    query.addBindValue(NonNullText(version.ChangedBy));
    query.addBindValue(StoredChangeMoment(version.ChangedAt));
}

// Inside the saving transaction: a patient another desk saved in the last minutes with the same
// record number, or the same name and birth date, is the one the user is typing.
void RefuseJustCreated(TRegisterEngine& engine, const TPatient& patient, const QString& desk, const QString& action)
{
    // The query casts a wide net by search key, and the loop below then decides on each candidate
    // by record number, or by name and birth date.
    const QString recordKey = SearchKey(patient.RecordNumber);
    QSqlQuery query = PrepareStatement(
        engine,
        QStringLiteral("SELECT %1 FROM patients WHERE (name_key = ? OR (record_key = ? AND record_key <> ''))"
                       " AND changed_by <> ? AND changed_at >= ?")
            .arg(PatientColumns),
        action);
    query.addBindValue(SearchKey(patient.Name));
    query.addBindValue(recordKey);
    // Patients last saved by this same desk are left out, so one desk can enter two people of the
    // same name in a row.
    query.addBindValue(NonNullText(desk));
    // The limit is 900 seconds back in UTC: a row stamped 10 minutes ago is a candidate, one
    // stamped 20 minutes ago is not. UpdatePatient renews changed_at too, so the time counts from
    // the last save.
    query.addBindValue(StoredChangeMoment(QDateTime::currentDateTimeUtc().addSecs(-JustCreatedSeconds)));
    const QString name = StoredName(patient.Name);
    for (const TPatient& other : ReadPatients(engine, query, action)) {
        // Without the check for an empty key, two patients lacking a record number would count as
        // having the same one.
        const bool sameRecord = !recordKey.isEmpty() && SearchKey(other.RecordNumber) == recordKey;
        // Birth dates tell two people apart when both are known and differ. 1980-05-01 against an
        // unknown date still counts as the same person; against 1981-05-01 it does not.
        const bool sameName = other.Name.compare(name, Qt::CaseInsensitive) == 0 &&
                              (!other.BirthDate.isValid() || !patient.BirthDate.isValid() ||
                               other.BirthDate == patient.BirthDate);
        // The first match ends the check. The exception carries the other patient's record, so the
        // caller can show it or go on with it.
        if (sameRecord || sameName)
            throw EPatientExists(
                QStringLiteral("No se pudo %1: %2 acaba de guardar un paciente %3 («%4»%5); compruebe si es el mismo "
                               "antes de crear otro.")
                    .arg(action, ChangeText(other.Saved),
                         sameRecord ? QStringLiteral("con el mismo número de historia")
                                    : QStringLiteral("con el mismo nombre"),
                         other.Name,
                         other.RecordNumber.isEmpty() ? QString() : QStringLiteral(", %1").arg(other.RecordNumber))
                    .toStdString(),
                other);
    }
}

// The save's key, made on its first attempt and kept in the caller's record for any retry.
const QString& EnsureSaveKey(QString& key)
{
    // An existing key is kept: it is what lets a retry be recognised, and a fresh one would store
    // the record twice.
    if (key.isEmpty())
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

// The record an earlier attempt of this save stored, when its commit went through and only the
// answer was lost.
std::optional<qint64> StoredBefore(TRegisterEngine& engine, const char* table, const QString& key,
                                   const QString& action)
{
    // A placeholder cannot stand for a table name, so it is inserted as text; callers pass the
    // literals "patients" or "visits". The key itself is bound as a value.
    QSqlQuery query = PrepareStatement(
        engine, QStringLiteral("SELECT id FROM %1 WHERE save_key = ?").arg(QLatin1String(table)), action);
    query.addBindValue(key);
    ExecStatement(engine, query, action);
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Must run inside the caller's write transaction, so that the patient's row and its search index
// entry are committed together.
qint64 InsertPatient(TRegisterEngine& engine, const TPatient& patient, const TRecordVersion& version,
                     const QString& action)
{
    QSqlQuery insert = PrepareStatement(
        engine,
        QStringLiteral("INSERT INTO patients (name, name_key, female, birth_date, record_number, record_key,"
                       " row_version, changed_by, changed_at, save_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (save_key) DO NOTHING RETURNING id"),
        action);
    // Six values from BindPatient, three from BindVersion and the save key fill the ten
    // placeholders in that order.
    BindPatient(insert, patient);
    BindVersion(insert, version);
    insert.addBindValue(patient.SaveKey);
    const qint64 id = ReturnedId(engine, insert, action);
    // Comes after the insert because the index entry needs the new id.
    IndexPatient(engine, id, SearchKey(patient.Name), SearchKey(patient.RecordNumber), action);
    return id;
}

// The patient's id is a parameter of its own because AddPatientWithVisit knows it before it is put
// into the visit, which happens after the commit.
qint64 InsertVisit(TRegisterEngine& engine, const TVisit& visit, qint64 patientId, const TRecordVersion& version)
{
    if (!visit.Moment.isValid())
        throw ERegisterError("No se pudo guardar la visita: no tiene fecha.");
    // Placeholders are named here, not positional, so values are matched by column name and the
    // order of VisitColumns() does not matter for binding.
    QSqlQuery insert = PrepareStatement(engine,
                                        QStringLiteral("INSERT INTO visits (patient_id, row_version, changed_by,"
                                                       " changed_at, save_key, %1) VALUES (:patient_id, :row_version,"
                                                       " :changed_by, :changed_at, :save_key, %2)"
                                                       " ON CONFLICT (save_key) DO NOTHING RETURNING id")
                                            .arg(VisitColumnList(), VisitPlaceholderList()),
                                        SaveVisitAction);
    insert.bindValue(QStringLiteral(":patient_id"), patientId);
    insert.bindValue(QStringLiteral(":row_version"), version.Version);
    insert.bindValue(QStringLiteral(":changed_by"), NonNullText(version.ChangedBy));
    insert.bindValue(QStringLiteral(":changed_at"), StoredChangeMoment(version.ChangedAt));
    insert.bindValue(QStringLiteral(":save_key"), visit.SaveKey);
    for (const TVisitColumn& column : VisitColumns())
        insert.bindValue(QLatin1Char(':') + QLatin1String(column.Column), BoundValue(column, visit));
    return ReturnedId(engine, insert, SaveVisitAction);
}

// Positions follow VisitReadColumns and then VisitColumnList(): id, patient id, three version
// columns, and the visit's own columns from 5. The save key is not read.
TVisit VisitFromRow(const QSqlQuery& row)
{
    TVisit visit;
    visit.Id = row.value(0).toLongLong();
    visit.PatientId = row.value(1).toLongLong();
    visit.Saved = VersionFromRow(row, 2);
    StoreRow(row, 5, visit);
    return visit;
}

// where is SQL text holding one "?", which key fills; it must come from constants in the code,
// with the variable part passed as key. Visits come oldest first, and the id orders those of the
// same moment.
QList<TVisit> ReadVisits(TRegisterEngine& engine, const QString& where, const QVariant& key)
{
    QSqlQuery query = PrepareStatement(
        engine,
        QStringLiteral("SELECT %1%2 FROM visits WHERE %3 ORDER BY moment, id")
            .arg(VisitReadColumns, VisitColumnList(), where),
        ReadAction);
    query.addBindValue(key);
    ExecStatement(engine, query, ReadAction);
    QList<TVisit> visits;
    while (query.next())
        visits.append(VisitFromRow(query));
    return visits;
}

// Neither the row version nor the number of rows removed is checked: a record changed since it was
// read is deleted all the same, and an id that does not exist is no error.
void DeleteWhere(TRegisterEngine& engine, const QString& sql, qint64 id, const QString& action)
{
    TWriteTransaction transaction(engine, action);
    QSqlQuery remove = PrepareStatement(engine, sql, action);
    remove.addBindValue(id);
    ExecStatement(engine, remove, action);
    transaction.Commit();
}

} // namespace

TPatientRegister::TPatientRegister(std::unique_ptr<TRegisterEngine> engine)
    : FEngine(std::move(engine)), FDesk(DefaultDeskName())
{
    // Runs before the constructor ends, so if it throws no register object comes into being and no
    // statement meets a schema that was not brought up to date.
    BringSchemaUpToDate(*FEngine);
}

// Defaulted here, where register_engine.h makes TRegisterEngine a complete type, as the unique_ptr
// needs to delete it.
TPatientRegister::~TPatientRegister() = default;

int TPatientRegister::LatestSchemaVersion()
{
    return LatestRegisterSchema();
}

QString TPatientRegister::WaitForCheck() const
{
    return FEngine->WaitForCheck(QStringLiteral("usar el registro"));
}

void TPatientRegister::WhenChecked(QObject* context, std::function<void(const QString&, const QString&)> done)
{
    FEngine->WhenChecked(context, std::move(done));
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

// There is one hook; a new one replaces the one before.
void TPatientRegister::SetAfterCommit(std::function<void()> hook)
{
    FEngine->AfterCommit = std::move(hook);
}

// Applies to saves from now on. The name is stored as changed_by and also tells RefuseJustCreated
// which patients are the desk's own, so desks sharing a name get no warning about each other's new
// patients.
void TPatientRegister::SetDeskName(const QString& desk)
{
    FDesk = desk;
}

QString TPatientRegister::DeskName() const
{
    return FDesk;
}

// Text that yields search terms goes through the search index. Text that yields none, such as an
// empty box, lists patients by name up to the limit.
QList<TPatient> TPatientRegister::FindPatients(const QString& text, int limit) const
{
    const QStringList terms = QueryTerms(text);
    if (!terms.isEmpty()) {
        QSqlQuery found = FindIndexed(*FEngine, FoundPatientColumns, terms, limit, SearchAction);
        QList<TPatient> patients;
        while (found.next())
            patients.append(PatientFromRow(found));
        return patients;
    }
    QSqlQuery query = PrepareStatement(
        *FEngine, QStringLiteral("SELECT %1 FROM patients").arg(PatientColumns) + PatientOrder + QStringLiteral(" LIMIT ?"),
        SearchAction);
    // A negative limit becomes 0 and gives an empty list; SQLite, for one, would read a negative
    // LIMIT as no limit at all.
    query.addBindValue(std::max(limit, 0));
    return ReadPatients(*FEngine, query, SearchAction);
}

// Compares search keys, not the names as typed, so it finds the patients whose names SearchKey
// reduces to the same text. Changing SearchKey would call for rewriting the stored keys.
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

// On a first attempt the patient is checked, inserted and committed. On a retry whose earlier
// commit went through, the save key finds the stored row, say id 7, and 7 is returned without a
// second insert.
qint64 TPatientRegister::AddPatient(TPatient& patient, TJustCreated sameAsJustCreated)
{
    // A copy and not a reference, because the record that holds the key may be overwritten below.
    const QString key = EnsureSaveKey(patient.SaveKey);
    // Opened before the lookup, so that the check for an earlier attempt, the check for a similar
    // patient and the insert belong to one transaction.
    TWriteTransaction transaction(*FEngine, SavePatientAction);
    if (const std::optional<qint64> id = StoredBefore(*FEngine, "patients", key, SavePatientAction)) {
        transaction.Commit();
        // Read after the commit, so the patient may be gone again by now; the record then keeps
        // the typed data with the stored id.
        if (const std::optional<TPatient> stored = Patient(*id))
            patient = *stored;
        // The stored row is read without its save key, so the assignment above has cleared it.
        patient.SaveKey = key;
        return patient.Id = *id;
    }
    // Follows the save key lookup: a retry of a save that succeeded has to return its id and not
    // be refused.
    if (sameAsJustCreated == TJustCreated::Refuse)
        RefuseJustCreated(*FEngine, patient, FDesk, SavePatientAction);
    // An empty version as the starting point marks a new record; updates pass the version they
    // read.
    const TRecordVersion version = NextVersion({}, FDesk);
    const qint64 id = InsertPatient(*FEngine, patient, version, SavePatientAction);
    transaction.Commit();
    // Done after the commit, so a failed save leaves the user's own text. From here the record
    // holds what the database holds, and its version lets UpdatePatient follow without another
    // read.
    patient.Name = StoredName(patient.Name);
    patient.RecordNumber = StoredName(patient.RecordNumber);
    patient.Saved = version;
    return patient.Id = id;
}

// Two desks may read a patient at version 3. The first save matches row_version 3 and writes the
// next version; the second then matches no row and gets EPatientChanged instead of overwriting the
// first.
void TPatientRegister::UpdatePatient(TPatient& patient)
{
    TWriteTransaction transaction(*FEngine, SavePatientAction);
    const TRecordVersion version = NextVersion(patient.Saved, FDesk);
    QSqlQuery update = PrepareStatement(*FEngine,
                                        QStringLiteral("UPDATE patients SET name = ?, name_key = ?, female = ?,"
                                                       " birth_date = ?, record_number = ?, record_key = ?,"
                                                       " row_version = ?, changed_by = ?, changed_at = ?"
                                                       " WHERE id = ? AND row_version = ?"),
                                        SavePatientAction);
    BindPatient(update, patient);
    BindVersion(update, version);
    // The last two placeholders are those of the WHERE clause: the id and the version as read, not
    // the new one bound just before.
    update.addBindValue(patient.Id);
    update.addBindValue(patient.Saved.Version);
    ExecStatement(*FEngine, update, SavePatientAction);
    // No row matched: either the patient was deleted or its version moved on. Reading it again
    // tells which.
    if (update.numRowsAffected() != 1) {
        const std::optional<TPatient> current = Patient(patient.Id);
        if (!current)
            throw ERegisterError("No se pudo guardar el paciente: ya no está en el registro.");
        // Both texts go in through one arg call, so a patient name containing "%2" is not taken
        // for a placeholder. The current record travels with the exception for the user's choice.
        throw EPatientChanged(QStringLiteral("No se pudo guardar el paciente «%1»: %2 lo cambió después de que "
                                             "usted lo leyera; elija qué datos conservar.")
                                  .arg(current->Name, ChangeText(current->Saved))
                                  .toStdString(),
                              *current);
    }
    // Placed after the version check, so a refused save does not touch the search index.
    IndexPatient(*FEngine, patient.Id, SearchKey(patient.Name), SearchKey(patient.RecordNumber), SavePatientAction);
    transaction.Commit();
    patient.Name = StoredName(patient.Name);
    patient.RecordNumber = StoredName(patient.RecordNumber);
    patient.Saved = version;
}

qint64 TPatientRegister::AddVisit(TVisit& visit)
{
    const QString key = EnsureSaveKey(visit.SaveKey);
    TWriteTransaction transaction(*FEngine, SaveVisitAction);
    if (const std::optional<qint64> id = StoredBefore(*FEngine, "visits", key, SaveVisitAction)) {
        transaction.Commit();
        if (const std::optional<TVisit> stored = Visit(*id))
            visit = *stored;
        // VisitFromRow fills no save key, so it is put back for later retries.
        visit.SaveKey = key;
        return visit.Id = *id;
    }
    const TRecordVersion version = NextVersion({}, FDesk);
    const qint64 id = InsertVisit(*FEngine, visit, visit.PatientId, version);
    transaction.Commit();
    visit.Saved = version;
    return visit.Id = id;
}

void TPatientRegister::UpdateVisit(TVisit& visit)
{
    // Checked before the transaction is opened, so a visit without a date costs no write lock.
    if (!visit.Moment.isValid())
        throw ERegisterError("No se pudo guardar la visita: no tiene fecha.");
    QStringList assignments;
    // A column named x becomes "x = :x". The list is built from the same table that supplies the
    // values below, so a column added there is saved without a change here.
    for (const TVisitColumn& column : VisitColumns())
        assignments << QLatin1String(column.Column) + QStringLiteral(" = :") + QLatin1String(column.Column);
    TWriteTransaction transaction(*FEngine, SaveVisitAction);
    const TRecordVersion version = NextVersion(visit.Saved, FDesk);
    QSqlQuery update = PrepareStatement(*FEngine,
                                        QStringLiteral("UPDATE visits SET %1, row_version = :row_version,"
                                                       " changed_by = :changed_by, changed_at = :changed_at"
                                                       " WHERE id = :id AND patient_id = :patient_id"
                                                       " AND row_version = :read_version")
                                            .arg(assignments.join(QStringLiteral(", "))),
                                        SaveVisitAction);
    for (const TVisitColumn& column : VisitColumns())
        update.bindValue(QLatin1Char(':') + QLatin1String(column.Column), BoundValue(column, visit));
    update.bindValue(QStringLiteral(":row_version"), version.Version);
    update.bindValue(QStringLiteral(":changed_by"), NonNullText(version.ChangedBy));
    update.bindValue(QStringLiteral(":changed_at"), StoredChangeMoment(version.ChangedAt));
    update.bindValue(QStringLiteral(":id"), visit.Id);
    update.bindValue(QStringLiteral(":patient_id"), visit.PatientId);
    // Two versions are bound: :read_version is the one the row must still have, :row_version the
    // one it gets.
    update.bindValue(QStringLiteral(":read_version"), visit.Saved.Version);
    ExecStatement(*FEngine, update, SaveVisitAction);
    if (update.numRowsAffected() != 1) {
        const std::optional<TVisit> current = Visit(visit.Id);
        // The update also requires the patient to match, so a visit that exists under another
        // patient is reported as missing, not as changed.
        if (!current || current->PatientId != visit.PatientId)
            throw ERegisterError("No se pudo guardar la visita: ya no está en el registro.");
        throw EVisitChanged(QStringLiteral("No se pudo guardar la visita: %1 la cambió después de que usted la "
                                           "leyera; elija qué datos conservar.")
                                .arg(ChangeText(current->Saved))
                                .toStdString(),
                            *current);
    }
    transaction.Commit();
    visit.Saved = version;
}

// Stores a new patient and the first visit in one transaction, so neither is kept without the
// other. That is why the visit's save key alone is enough to recognise an earlier attempt.
qint64 TPatientRegister::AddPatientWithVisit(TPatient& patient, TVisit& visit, TJustCreated sameAsJustCreated)
{
    // Not looked up here, but InsertPatient stores it with the row, so it must exist by then.
    EnsureSaveKey(patient.SaveKey);
    const QString key = EnsureSaveKey(visit.SaveKey);
    TWriteTransaction transaction(*FEngine, SaveVisitAction);
    if (const std::optional<qint64> id = StoredBefore(*FEngine, "visits", key, SaveVisitAction)) {
        transaction.Commit();
        if (const std::optional<TVisit> stored = Visit(*id)) {
            // Kept aside because assigning the stored owner replaces the whole patient record, key
            // included.
            const QString patientKey = patient.SaveKey;
            visit = *stored;
            // The owner is found through the stored visit: when the first answer was lost,
            // patient.Id was not filled in.
            if (const std::optional<TPatient> owner = Patient(stored->PatientId))
                patient = *owner;
            patient.SaveKey = patientKey;
        }
        visit.SaveKey = key;
        return visit.Id = *id;
    }
    if (sameAsJustCreated == TJustCreated::Refuse)
        RefuseJustCreated(*FEngine, patient, FDesk, SaveVisitAction);
    const TRecordVersion version = NextVersion({}, FDesk);
    // The patient goes first because the visit's row needs the new id. Both rows get the same
    // version, desk and moment.
    const qint64 patientId = InsertPatient(*FEngine, patient, version, SaveVisitAction);
    const qint64 visitId = InsertVisit(*FEngine, visit, patientId, version);
    transaction.Commit();
    patient.Name = StoredName(patient.Name);
    patient.RecordNumber = StoredName(patient.RecordNumber);
    // Both records are completed after the commit; a failure before it leaves them without ids
    // that do not exist in the database.
    patient.Saved = visit.Saved = version;
    patient.Id = visit.PatientId = patientId;
    return visit.Id = visitId;
}

// Reads the few columns a list needs instead of whole visits. The indexes 0 to 8 below follow the
// SELECT and the field order of TVisitSummary, so all three must change together.
QList<TVisitSummary> TPatientRegister::Visits(qint64 patientId) const
{
    QSqlQuery query = PrepareStatement(*FEngine,
                                       QStringLiteral("SELECT id, moment, weight, bmi, bmi_class_text, daily_energy, waist, height, measured_position"
                                                      " FROM visits WHERE patient_id = ? ORDER BY moment, id"),
                                       ReadAction);
    query.addBindValue(patientId);
    ExecStatement(*FEngine, query, ReadAction);
    QList<TVisitSummary> visits;
    // A NULL waist stays "no value", while NULL in the other number columns would read as 0.
    while (query.next())
        visits.append(TVisitSummary{query.value(0).toLongLong(), MomentFromStored(query.value(1).toString()),
                                    query.value(2).toDouble(), query.value(3).toDouble(), query.value(4).toString(),
                                    query.value(5).toDouble(),
                                    query.value(6).isNull() ? std::nullopt : std::optional(query.value(6).toDouble()),
                                    query.value(7).toInt(), query.value(8).toInt()});
    return visits;
}

// Whole records, in the same order as the summaries of Visits.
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
