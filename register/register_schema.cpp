#include "register_schema.h"

#include "register_engine.h"
#include "search_index.h"
#include "search_key.h"
#include "visit_columns.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace {

const QString Action = QStringLiteral("preparar el registro");

void RunScript(TRegisterEngine& engine, const QStringList& statements)
{
    for (const QString& statement : statements)
        ExecFixed(engine, QString(statement).replace(QStringLiteral("{key}"), engine.KeyColumn()), Action);
}

// Version 1: patients and their visits.
void CreateTables(TRegisterEngine& engine)
{
    RunScript(engine, {
        QStringLiteral("CREATE TABLE patients ("
                       " {key},"
                       " name TEXT NOT NULL,"
                       " female BOOLEAN NOT NULL,"
                       " birth_date TEXT,"
                       " record_number TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE visits ("
                       " {key},"
                       " patient_id BIGINT NOT NULL REFERENCES patients (id) ON DELETE CASCADE,"
                       " moment TEXT NOT NULL,"
                       " height INTEGER NOT NULL,"
                       " age INTEGER NOT NULL,"
                       " sleep_hours INTEGER NOT NULL,"
                       " weight DOUBLE PRECISION NOT NULL,"
                       " female BOOLEAN NOT NULL,"
                       " build INTEGER NOT NULL,"
                       " activity INTEGER NOT NULL,"
                       " carb_percent INTEGER NOT NULL,"
                       " protein_percent INTEGER NOT NULL,"
                       " fat_percent INTEGER NOT NULL,"
                       " notes TEXT NOT NULL,"
                       " ideal_weight DOUBLE PRECISION NOT NULL,"
                       " caloric_requirement DOUBLE PRECISION NOT NULL,"
                       " basal_value DOUBLE PRECISION NOT NULL,"
                       " activity_value DOUBLE PRECISION NOT NULL,"
                       " thermogenesis DOUBLE PRECISION NOT NULL,"
                       " carb_grams DOUBLE PRECISION NOT NULL,"
                       " protein_grams DOUBLE PRECISION NOT NULL,"
                       " fat_grams DOUBLE PRECISION NOT NULL,"
                       " bmi DOUBLE PRECISION NOT NULL,"
                       " ideal_weight_text TEXT NOT NULL,"
                       " caloric_requirement_text TEXT NOT NULL,"
                       " basal_value_text TEXT NOT NULL,"
                       " activity_value_text TEXT NOT NULL,"
                       " thermogenesis_text TEXT NOT NULL,"
                       " carb_grams_text TEXT NOT NULL,"
                       " protein_grams_text TEXT NOT NULL,"
                       " fat_grams_text TEXT NOT NULL,"
                       " bmi_text TEXT NOT NULL,"
                       " bmi_class_text TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX visits_by_patient ON visits (patient_id, moment)"),
    });
}

// Version 2: search keys (accents and case ignored) beside the name and the record number,
// computed here for the patients already stored. The index serves the ordered list and holds both
// keys, so a search that goes through every patient reads the index alone.
void AddSearchKeys(TRegisterEngine& engine)
{
    RunScript(engine, {
        QStringLiteral("ALTER TABLE patients ADD COLUMN name_key TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE patients ADD COLUMN record_key TEXT NOT NULL DEFAULT ''"),
    });
    QSqlQuery patients = PrepareStatement(engine, QStringLiteral("SELECT id, name, record_number FROM patients"), Action);
    ExecStatement(engine, patients, Action);
    QSqlQuery update = PrepareStatement(
        engine, QStringLiteral("UPDATE patients SET name_key = ?, record_key = ? WHERE id = ?"), Action);
    while (patients.next()) {
        update.bindValue(0, SearchKey(patients.value(1).toString()));
        update.bindValue(1, SearchKey(patients.value(2).toString()));
        update.bindValue(2, patients.value(0));
        ExecStatement(engine, update, Action);
    }
    RunScript(engine, {QStringLiteral("CREATE INDEX patients_by_name_key ON patients (name_key, record_key)")});
}

// Version 3: names and record numbers stored trimmed, blanks collapsed and composed (NFC), and
// every search key computed again with the folding that also covers compatibility forms, full
// case folding and letters such as "ł" or "ø".
void FoldKeysAgain(TRegisterEngine& engine)
{
    QSqlQuery patients = PrepareStatement(engine, QStringLiteral("SELECT id, name, record_number FROM patients"), Action);
    ExecStatement(engine, patients, Action);
    QSqlQuery update = PrepareStatement(
        engine,
        QStringLiteral("UPDATE patients SET name = ?, name_key = ?, record_number = ?, record_key = ? WHERE id = ?"),
        Action);
    while (patients.next()) {
        const QString name = StoredName(patients.value(1).toString());
        const QString record = StoredName(patients.value(2).toString());
        update.bindValue(0, NonNullText(name));
        update.bindValue(1, SearchKey(name));
        update.bindValue(2, NonNullText(record));
        update.bindValue(3, SearchKey(record));
        update.bindValue(4, patients.value(0));
        ExecStatement(engine, update, Action);
    }
}

// Version 4: the search index, each patient's terms (every beginning of every word of the folded
// name and record number) in list order, so that a keystroke's search no longer reads every
// patient.
void AddSearchIndex(TRegisterEngine& engine)
{
    CreateSearchIndex(engine, Action);
}

// Version 5: the energy method of each visit, its activity level, goal and adjustment, the
// optional waist, hip and body-fat measures, and the daily energy the grams follow. Visits saved
// before read as the program's own method keeping the weight, with no measures, and their daily
// energy is their final caloric value.
void AddMethodAndMeasures(TRegisterEngine& engine)
{
    RunScript(engine, {
        QStringLiteral("ALTER TABLE visits ADD COLUMN method TEXT NOT NULL DEFAULT 'programa'"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN pal DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN goal INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN adjustment DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN waist DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN hip DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN body_fat DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN daily_energy DOUBLE PRECISION NOT NULL DEFAULT 0"),
        QStringLiteral("UPDATE visits SET daily_energy = thermogenesis"),
    });
}

// Version 6: how a child's length or height was measured (0 not said, 1 lying, 2 standing), which
// corrects it by 0.7 cm against WHO's reference under five years. Visits saved before say nothing.
void AddMeasuredPosition(TRegisterEngine& engine)
{
    RunScript(engine, {
        QStringLiteral("ALTER TABLE visits ADD COLUMN measured_position INTEGER NOT NULL DEFAULT 0"),
    });
}

// Version 7: each patient and visit keeps how many times it was saved, which desk saved it last
// and when (UTC, ISO 8601), so that an update is written only over what the desk read, and the
// key its desk made for the save that created it, so that a retry after a lost acknowledgement
// stores it once. Records saved before read as version 1 saved by nobody known, without a key.
void AddRowVersionsAndSaveKeys(TRegisterEngine& engine)
{
    QStringList statements;
    for (const QString table : {QStringLiteral("patients"), QStringLiteral("visits")})
        statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN row_version BIGINT NOT NULL DEFAULT 1").arg(table)
                   << QStringLiteral("ALTER TABLE %1 ADD COLUMN changed_by TEXT NOT NULL DEFAULT ''").arg(table)
                   << QStringLiteral("ALTER TABLE %1 ADD COLUMN changed_at TEXT NOT NULL DEFAULT ''").arg(table)
                   << QStringLiteral("ALTER TABLE %1 ADD COLUMN save_key TEXT").arg(table)
                   << QStringLiteral("CREATE UNIQUE INDEX %1_by_save_key ON %1 (save_key)").arg(table);
    RunScript(engine, statements);
}

// Version 8: the practitioner's internal notes of each visit, beside the notes that print; visits
// saved before have none.
void AddInternalNotes(TRegisterEngine& engine)
{
    RunScript(engine, {
        QStringLiteral("ALTER TABLE visits ADD COLUMN internal_notes TEXT NOT NULL DEFAULT ''"),
    });
}

const std::vector<std::function<void(TRegisterEngine&)>>& Steps()
{
    static const std::vector<std::function<void(TRegisterEngine&)>> steps{
        CreateTables, AddSearchKeys, FoldKeysAgain, AddSearchIndex, AddMethodAndMeasures, AddMeasuredPosition,
        AddRowVersionsAndSaveKeys, AddInternalNotes};
    return steps;
}

void RefuseNewer(int version)
{
    if (version > LatestRegisterSchema())
        throw ERegisterError("No se pudo abrir el registro: lo guardó una versión más reciente del programa "
                             "(formato " + std::to_string(version) + "). Actualice el programa para usarlo; "
                             "el registro no se ha modificado.");
}

// The columns each version's tables have at least, which no later version removes: what tells
// the register from another program's database that uses the same table names.
struct TRequiredColumns {
    int Since;
    const char* Table;
    QStringList Columns;
};

const std::vector<TRequiredColumns>& RequiredColumns()
{
    static const std::vector<TRequiredColumns> required{
        {1, "patients", {"id", "name", "female", "birth_date", "record_number"}},
        {1, "visits", {"id", "patient_id", "moment", "weight", "notes", "bmi"}},
        {2, "patients", {"name_key", "record_key"}},
        {5, "visits", {"method", "daily_energy"}},
        {7, "patients", {"row_version", "changed_by", "changed_at", "save_key"}},
        {7, "visits", {"row_version", "changed_by", "changed_at", "save_key"}},
        {8, "visits", {"internal_notes"}},
    };
    return required;
}

// Checks, reading only, that the database is empty or a register this program can use, and
// gives its schema version (0 for an empty one).
int RegisterVersion(TRegisterEngine& engine)
{
    if (engine.IsEmpty())
        return 0;
    const int version = engine.SchemaVersion();
    if (version <= 0)
        RefuseForeignDatabase();
    RefuseNewer(version);
    for (const TRequiredColumns& required : RequiredColumns()) {
        if (required.Since > version)
            continue;
        const QStringList present = engine.TableColumns(QLatin1String(required.Table));
        for (const QString& column : required.Columns)
            if (!present.contains(column))
                throw ERegisterError(QStringLiteral("No se pudo abrir el registro: dice ser un registro de pacientes "
                                                    "(formato %1) pero le falta su tabla «%2» o parte de ella; puede "
                                                    "que otro programa lo haya cambiado. No se ha modificado.")
                                         .arg(version)
                                         .arg(QLatin1String(required.Table))
                                         .toStdString());
    }
    return version;
}

} // namespace

void RefuseForeignDatabase()
{
    throw ERegisterError("No se pudo abrir el registro: la base de datos tiene datos de otro programa y no es un "
                         "registro de pacientes; no se ha modificado. Elija un archivo o una base de datos vacía o "
                         "un registro de este programa.");
}

int LatestRegisterSchema()
{
    return static_cast<int>(Steps().size());
}

void BringSchemaUpToDate(TRegisterEngine& engine)
{
    int version = RegisterVersion(engine);
    if (version != LatestRegisterSchema() && !engine.ReadOnlyReason().isEmpty()) {
        if (version == 0)
            throw ERegisterError(QStringLiteral("No se pudo abrir el registro: está vacío y %1.")
                                     .arg(engine.ReadOnlyReason())
                                     .toStdString());
        engine.UsePrivateCopy();
    }
    engine.StartUsing();
    if (version != LatestRegisterSchema()) {
        TWriteTransaction transaction(engine, Action);
        // Another program may have created or migrated it while this one waited for the lock.
        version = RegisterVersion(engine);
        for (int step = version; step < LatestRegisterSchema(); ++step)
            Steps()[step](engine);
        engine.SetSchemaVersion(LatestRegisterSchema());
        transaction.Commit();
    }
    engine.FinishOpening();
}
