/*
 * Connects Qt's SQL classes to a SQLite library with built-in encryption. A driver owns one
 * connection, and the results it creates each own one prepared statement and register themselves
 * in the driver's FResults, so that closing the connection can finalize them first. Executing a
 * query binds the values and takes the first step at once; that row waits in FPending until a
 * fetch asks for it, and later fetches step further. Unless the query is forward-only, rows read
 * are also kept in FRows for going back. An encrypted database needs UseKey after open and before
 * the first statement that reads it.
 */
#include "sqlite_mc_driver.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <mutex>
#include <vector>

namespace {

QString Utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The detail text is read from the connection's latest error, so call this before another SQLite
// call on that connection can replace it, and before closing the handle. Without a connection the
// generic text for `code` is used. The code travels as decimal text: a broken UNIQUE constraint
// gives "2067", the extended code 19 + 8 * 256.
QSqlError MakeError(sqlite3* db, const QString& what, QSqlError::ErrorType type, int code)
{
    const QString detail = db ? Utf8(sqlite3_errmsg(db)) : Utf8(sqlite3_errstr(code));
    return QSqlError(what, detail, type, QString::number(code));
}

// Qt's own drivers take a null string, byte array or date as SQL NULL, though a Qt 6 variant
// holding one is not itself null.
bool IsNullValue(const QVariant& value)
{
    // Catches a variant with no value at all; the typed checks below catch a variant that holds a
    // null object. An empty but non-null string passes both and is bound as '' rather than NULL.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().isNull();
    case QMetaType::QByteArray: return value.toByteArray().isNull();
    case QMetaType::QDate: return value.toDate().isNull();
    case QMetaType::QTime: return value.toTime().isNull();
    case QMetaType::QDateTime: return value.toDateTime().isNull();
    default: return false;
    }
}

// Maps a column's declared type to a Qt type by looking for fragments, in order: "BIGINT" contains
// INT and gives qlonglong, "double precision" gives double after upper-casing. Anything else, such
// as NUMERIC or an expression with no declared type (null), falls through to QString. This
// describes the field only; the values that ReadRow returns follow what is stored in each row.
QMetaType DeclaredType(const char* declared)
{
    const QString type = Utf8(declared).toUpper();
    if (type.contains(QLatin1String("INT")))
        return QMetaType::fromType<qlonglong>();
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return QMetaType::fromType<double>();
    if (type.contains(QLatin1String("BLOB")))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<QString>();
}

} // namespace

// One query on a connection. FStmt is null until prepare succeeds and again after Finalize.
// FDriver is null once the connection has closed, so code that needs the connection goes through
// Db(). The driver keeps plain pointers to its results, hence the insertion in the constructor and
// the removal in the destructor.
class TSqliteMcResult final : public QSqlResult {
public:
    explicit TSqliteMcResult(const TSqliteMcDriver* driver) : QSqlResult(driver), FDriver(driver)
    {
        FDriver->FResults.insert(this);
    }
    ~TSqliteMcResult() override
    {
        // The statement goes before the registration does. After Detach both steps find nothing to
        // do, so a result may be destroyed after its driver.
        Finalize();
        if (FDriver)
            FDriver->FResults.erase(this);
    }

    // The connection is closing: the statement goes with it.
    void Detach()
    {
        Finalize();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        // From here on Db() returns null and prepare fails with a connection error. Opening the
        // driver again does not revive this result; a new one is needed.
        FDriver = nullptr;
    }

    // Holds a plain void*, so the caller must take it out as void* and cast it. The pointer dies
    // with the next prepare, with Detach and with this result.
    QVariant handle() const override { return QVariant::fromValue(static_cast<void*>(FStmt)); }

protected:
    bool reset(const QString& query) override
    {
        // Direct execution takes the same path as a prepared query, so the single-statement check
        // and the parameter count check apply here too.
        return prepare(query) && exec();
    }

    bool prepare(const QString& query) override
    {
        // The old statement is dropped before anything can fail, so a failed prepare never leaves
        // the previous query ready to run by mistake.
        Finalize();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        FRow.clear();
        if (!Db()) {
            setLastError(QSqlError(QStringLiteral("La base de datos no está abierta"), QString(),
                                   QSqlError::ConnectionError));
            return false;
        }
        // Must stay alive until the check after the preparation, because `tail` points into this
        // buffer.
        const QByteArray text = query.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(Db(), text.constData(), int(text.size()), &FStmt, &tail);
        if (rc != SQLITE_OK) {
            // The error is built before Finalize, while the connection still reports the failed
            // preparation.
            setLastError(MakeError(Db(), QStringLiteral("No se pudo preparar la sentencia"),
                                   QSqlError::StatementError, sqlite3_extended_errcode(Db())));
            Finalize();
            return false;
        }
        // One statement at a time: anything after the first one would silently not run.
        if (tail && !QByteArray(tail).trimmed().isEmpty() && !QByteArray(tail).trimmed().startsWith("--")) {
            setLastError(QSqlError(QStringLiteral("No se pueden ejecutar varias sentencias a la vez"), QString(),
                                   QSqlError::StatementError, QString::number(SQLITE_MISUSE)));
            // The first statement has compiled by now but has not run. Dropping it makes a later
            // exec fail instead of running just part of the text: "SELECT 1; SELECT 2" runs
            // neither.
            Finalize();
            return false;
        }
        return true;
    }

    bool exec() override
    {
        // Also null when the text held only blanks or a comment, which SQLite prepares
        // successfully into no statement.
        if (!FStmt) {
            setLastError(QSqlError(QStringLiteral("No hay ninguna sentencia preparada"), QString(),
                                   QSqlError::StatementError, QString::number(SQLITE_MISUSE)));
            return false;
        }
        // The reset comes first because SQLite refuses to bind values to a statement that is still
        // in the middle of a run. It also lets the same prepared statement be executed again.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        setAt(QSql::BeforeFirstRow);
        // Stays inactive until the first step succeeds, so after any failure below fetch refuses
        // to work.
        setActive(false);
        FRow.clear();
        FRows.clear();
        FDone = false;

        const QVariantList values = boundValues();
        const int parameters = sqlite3_bind_parameter_count(FStmt);
        // SQLite would treat an unbound parameter as NULL without complaint, so a missing value is
        // refused here. Two values for three parameters fail before anything runs.
        if (values.size() != parameters) {
            setLastError(QSqlError(QStringLiteral("El número de valores no concuerda con el de parámetros"),
                                   QStringLiteral("%1 valores para %2 parámetros").arg(values.size()).arg(parameters),
                                   QSqlError::StatementError, QString::number(SQLITE_RANGE)));
            return false;
        }
        for (int i = 0; i < parameters; ++i) {
            // SQLite counts parameters from 1, while the list of values starts at 0.
            if (!Bind(i + 1, values.at(i)))
                return false;
        }

        setSelect(sqlite3_column_count(FStmt) > 0);
        if (!Step())
            return false;
        // Both numbers belong to the connection and the next write replaces them, so they are
        // copied now. A SELECT does not reset them: after one they still tell of the last write.
        FAffected = sqlite3_changes(Db());
        FLastId = sqlite3_last_insert_rowid(Db());
        setActive(true);
        return true;
    }

    bool fetch(int index) override
    {
        if (!isActive() || !isSelect() || index < 0)
            return false;
        // A row already read comes from FRows without touching the statement: with three rows
        // read, fetch(0) puts the first one back in FRow.
        if (!isForwardOnly() && index < int(FRows.size())) {
            FRow = FRows[size_t(index)];
            setAt(index);
            return true;
        }
        while (at() < index) {
            if (!FetchNextRow())
                return false;
            if (at() == index)
                return true;
        }
        // On a forward-only query at() may already be past `index`. The loop then does not run,
        // and this returns false because earlier rows were not kept.
        return at() == index;
    }

    bool fetchFirst() override
    {
        // Already on the first row, which works for a forward-only query too. Once such a query
        // has moved on, its first row cannot be had again and the last return gives false.
        if (at() == 0 && !FRow.isEmpty())
            return true;
        if (at() == QSql::BeforeFirstRow)
            return fetch(0);
        if (!isForwardOnly() && !FRows.empty())
            return fetch(0);
        return false;
    }

    bool fetchLast() override
    {
        if (!isActive() || !isSelect())
            return false;
        // The number of rows is unknown until SQLite reports the end, so the rest is read through.
        // Unless the query is forward-only, this puts the whole result in memory.
        while (FetchNextRow()) {
        }
        if (isForwardOnly())
            return false;
        if (FRows.empty())
            return false;
        FRow = FRows.back();
        // Taken from the count of kept rows, since at() may have been anywhere before the call,
        // for instance back on an earlier row.
        setAt(int(FRows.size()) - 1);
        return true;
    }

    QVariant data(int index) override
    {
        // Before the first fetch FRow is empty, so any index gives an invalid variant here and
        // true from isNull.
        if (index < 0 || index >= FRow.size())
            return QVariant();
        return FRow.at(index);
    }

    bool isNull(int index) override
    {
        return index < 0 || index >= FRow.size() || FRow.at(index).isNull();
    }

    // SQLite does not know the number of rows before stepping through them; -1 is Qt's value for
    // unknown, in line with QuerySize being refused by hasFeature.
    int size() override { return -1; }
    int numRowsAffected() override { return FAffected; }
    QVariant lastInsertId() const override { return isActive() ? QVariant(qlonglong(FLastId)) : QVariant(); }

    // Describes the columns without values and needs only a prepared statement, not a fetched row.
    // A computed column has neither declared type nor table, so it appears as a QString field with
    // an empty table name.
    QSqlRecord record() const override
    {
        QSqlRecord rec;
        if (!FStmt)
            return rec;
        const int columns = sqlite3_column_count(FStmt);
        for (int i = 0; i < columns; ++i) {
            QSqlField field(Utf8(sqlite3_column_name(FStmt, i)), DeclaredType(sqlite3_column_decltype(FStmt, i)),
                            Utf8(sqlite3_column_table_name(FStmt, i)));
            rec.append(field);
        }
        return rec;
    }

    void detachFromResultSet() override
    {
        // Ends the run and gives up its read lock but keeps the statement prepared, so exec can
        // run it again. FDone then stops a fetch from stepping it, which would start the query
        // afresh.
        if (FStmt)
            sqlite3_reset(FStmt);
        FDone = true;
    }

private:
    sqlite3* Db() const { return FDriver ? FDriver->FDb : nullptr; }

    void Finalize()
    {
        if (FStmt) {
            sqlite3_finalize(FStmt);
            FStmt = nullptr;
        }
    }

    bool Bind(int position, const QVariant& value)
    {
        int rc = SQLITE_OK;
        if (IsNullValue(value)) {
            rc = sqlite3_bind_null(FStmt, position);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(FStmt, position, value.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                // SQLite integers are signed 64-bit. A value above 9223372036854775807 keeps its
                // bits but is stored as negative: 18446744073709551615 becomes -1.
                rc = sqlite3_bind_int64(FStmt, position, sqlite3_int64(value.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(FStmt, position, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `bytes`
                // ends with this block, before the statement runs. BindText does the same for its
                // local buffer.
                rc = sqlite3_bind_blob64(FStmt, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime:
                // SQLite has no date type, so dates and times are stored as ISO text and ReadRow
                // gives them back as QString. The time 9:05 becomes "09:05:00.000".
                rc = BindText(position, value.toDateTime().toString(Qt::ISODateWithMs));
                break;
            case QMetaType::QTime:
                rc = BindText(position, value.toTime().toString(Qt::ISODateWithMs));
                break;
            case QMetaType::QDate:
                rc = BindText(position, value.toDate().toString(Qt::ISODate));
                break;
            default:
                rc = BindText(position, value.toString());
                break;
            }
        }
        if (rc != SQLITE_OK) {
            setLastError(MakeError(Db(), QStringLiteral("No se pudo asignar un valor a la sentencia"),
                                   QSqlError::StatementError, rc));
            return false;
        }
        return true;
    }

    int BindText(int position, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text64(FStmt, position, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }

    // Runs the statement to its first row (kept for the first fetch) or to its end.
    bool Step()
    {
        // Stepping already during exec makes execution errors appear there and not at the first
        // fetch. A statement that returns no rows does all its work in this one step.
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW) {
            FPending = ReadRow();
            FHasPending = true;
            return true;
        }
        FHasPending = false;
        if (rc == SQLITE_DONE) {
            FDone = true;
            // A finished statement keeps no read lock.
            sqlite3_reset(FStmt);
            return true;
        }
        const int code = sqlite3_extended_errcode(Db());
        // The error is read before the reset below. The plain step result stands in when the
        // connection has no code of its own.
        setLastError(MakeError(Db(), QStringLiteral("No se pudo ejecutar la sentencia"), QSqlError::StatementError,
                               code == SQLITE_OK ? rc : code));
        sqlite3_reset(FStmt);
        FDone = true;
        return false;
    }

    // Moves one row forward, filling FRow, FRows and at() together. False means the end or an
    // error; only an error sets lastError.
    bool FetchNextRow()
    {
        // The row that exec already stepped to is delivered first; stepping here instead would
        // lose it.
        if (FHasPending) {
            FHasPending = false;
            FRow = std::move(FPending);
            FPending.clear();
        } else {
            // A finished statement has been reset, and stepping it again would run it from the
            // start, so FDone must be checked first.
            if (FDone || !FStmt)
                return false;
            const int rc = sqlite3_step(FStmt);
            if (rc == SQLITE_DONE) {
                FDone = true;
                sqlite3_reset(FStmt);
                return false;
            }
            if (rc != SQLITE_ROW) {
                const int code = sqlite3_extended_errcode(Db());
                setLastError(MakeError(Db(), QStringLiteral("No se pudo leer la fila"), QSqlError::StatementError,
                                       code == SQLITE_OK ? rc : code));
                sqlite3_reset(FStmt);
                FDone = true;
                return false;
            }
            FRow = ReadRow();
        }
        if (!isForwardOnly())
            FRows.push_back(FRow);
        // Before the first row at() is negative, so the first row is set to 0 explicitly.
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }

    // Copies the current row out of the statement, since SQLite's pointers are valid only until
    // the next step or reset. Types follow each stored value, so one column may give a qlonglong
    // in one row and a QString in the next.
    QVariantList ReadRow() const
    {
        const int columns = sqlite3_column_count(FStmt);
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(FStmt, i)) {
            case SQLITE_INTEGER:
                row.append(qlonglong(sqlite3_column_int64(FStmt, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(FStmt, i));
                break;
            case SQLITE_BLOB: {
                const void* bytes = sqlite3_column_blob(FStmt, i);
                row.append(QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(FStmt, i)));
                break;
            }
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            default: {
                // The text is asked for before its length, because sqlite3_column_text may convert
                // the value and so change the byte count. Passing the length keeps text with
                // embedded zero characters whole.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, i));
                row.append(QString::fromUtf8(text, sqlite3_column_bytes(FStmt, i)));
                break;
            }
            }
        }
        return row;
    }

    const TSqliteMcDriver* FDriver;
    sqlite3_stmt* FStmt = nullptr;
    QVariantList FRow;
    // The row read by exec and not yet fetched; valid only while FHasPending is true.
    QVariantList FPending;
    bool FHasPending = false;
    // Starts true so that nothing is stepped before exec has set the statement up.
    bool FDone = true;
    // Rows read since the last exec, where the position in the vector is the row number. Stays
    // empty for a forward-only query.
    std::vector<QVariantList> FRows;
    int FAffected = 0;
    sqlite3_int64 FLastId = 0;
};

void TSqliteMcDriver::Register()
{
    static std::once_flag once;
    // Safe to call repeatedly and from several threads: the driver is registered once. Qt takes
    // ownership of the creator object.
    std::call_once(once, [] {
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(Name), new QSqlDriverCreator<TSqliteMcDriver>);
    });
}

TSqliteMcDriver::TSqliteMcDriver(QObject* parent) : QSqlDriver(parent) {}

// Closing here finalizes the statements of results that are still alive and clears their pointer
// to this driver.
TSqliteMcDriver::~TSqliteMcDriver() { close(); }

bool TSqliteMcDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    // Qt turns ":name" into "?" and keeps the names' positions itself.
    case NamedPlaceholders:
    case QuerySize:
    case SimpleLocking:
    case EventNotifications:
    case BatchOperations:
    case MultipleResultSets:
    case CancelQuery:
        return false;
    }
    return false;
}

// The user, password, host and port are ignored. `options` is a list separated by semicolons, and
// blanks around an entry are dropped. An unknown entry makes the opening fail, so a misspelt
// read-only option cannot silently open the file for writing.
bool TSqliteMcDriver::open(const QString& db, const QString&, const QString&, const QString&, int,
                           const QString& options)
{
    if (isOpen())
        close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    for (const QString& raw : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString option = raw.trimmed();
        if (option == QLatin1String("SQLITE_MC_OPEN_URI")) {
            flags |= SQLITE_OPEN_URI;
        } else if (option == QLatin1String("SQLITE_MC_OPEN_READONLY")) {
            // SQLite does not accept read-only together with read-write or create, so the default
            // flags are removed first.
            flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            flags |= SQLITE_OPEN_READONLY;
        } else {
            setLastError(QSqlError(QStringLiteral("Opción de conexión desconocida: %1").arg(option), QString(),
                                   QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
    }
    const QByteArray name = db.toUtf8();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the error text,
        // so it is read first and then closed; closing a null handle does nothing.
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        setLastError(MakeError(handle, QStringLiteral("No se pudo abrir la base de datos"), QSqlError::ConnectionError,
                               code));
        sqlite3_close_v2(handle);
        setOpenError(true);
        return false;
    }
    // From now on calls return extended codes, which tell apart, for example, a UNIQUE violation
    // from a foreign key one.
    sqlite3_extended_result_codes(handle, 1);
    FDb = handle;
    setOpen(true);
    setOpenError(false);
    return true;
}

void TSqliteMcDriver::close()
{
    if (!FDb)
        return;
    // Statements must be finalized before the connection closes: sqlite3_close_v2 would otherwise
    // keep the connection alive until the last one is gone. Detach does not remove a result from
    // the set, so the set is cleared afterwards.
    for (TSqliteMcResult* result : std::set<TSqliteMcResult*>(FResults))
        result->Detach();
    FResults.clear();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* TSqliteMcDriver::createResult() const { return new TSqliteMcResult(this); }

// Runs a constant statement without parameters or rows; the SQL itself becomes the heading of the
// error. SQLite's separate message copy is freed unused, because MakeError reads the same text
// from the connection.
bool TSqliteMcDriver::RunFixed(const char* sql, QSqlError::ErrorType type)
{
    if (!FDb)
        return false;
    char* message = nullptr;
    const int rc = sqlite3_exec(FDb, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        setLastError(MakeError(FDb, QString::fromLatin1(sql), type, sqlite3_extended_errcode(FDb)));
        return false;
    }
    return true;
}

bool TSqliteMcDriver::beginTransaction() { return RunFixed("BEGIN", QSqlError::TransactionError); }
bool TSqliteMcDriver::commitTransaction() { return RunFixed("COMMIT", QSqlError::TransactionError); }
bool TSqliteMcDriver::rollbackTransaction() { return RunFixed("ROLLBACK", QSqlError::TransactionError); }

QStringList TSqliteMcDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!FDb)
        return names;
    QString sql;
    // Each requested kind adds one SELECT, joined by UNION ALL only when another came before it.
    // Tables and views together give two SELECTs with one join; SQLite's internal "sqlite_" tables
    // are left out.
    if (type & QSql::Tables)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    if (type & QSql::Views)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL ")) +
               QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'");
    if (type & QSql::SystemTables)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL ")) +
               QStringLiteral("SELECT 'sqlite_master'");
    if (sql.isEmpty())
        return names;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // A failed preparation gives an empty list without setting an error, and finalizing the null
    // statement is harmless.
    if (sqlite3_prepare_v2(FDb, text.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.append(Utf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    }
    sqlite3_finalize(stmt);
    return names;
}

QSqlRecord TSqliteMcDriver::record(const QString& table) const
{
    QSqlRecord rec;
    if (!FDb)
        return rec;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, "SELECT name, type FROM pragma_table_info(?)", -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rec.append(QSqlField(Utf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                                 DeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))), table));
    }
    sqlite3_finalize(stmt);
    return rec;
}

QString TSqliteMcDriver::escapeIdentifier(const QString& identifier, IdentifierType) const
{
    QString escaped = identifier;
    // A name already in double quotes is left alone, so escaping twice does not quote twice.
    // Otherwise inner quotes are doubled: a"b becomes "a""b".
    if (!escaped.isEmpty() && !(escaped.startsWith(QLatin1Char('"')) && escaped.endsWith(QLatin1Char('"')))) {
        escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
        escaped = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return escaped;
}

QVariant TSqliteMcDriver::handle() const { return QVariant::fromValue(static_cast<void*>(FDb)); }

// Call after open and before any statement reads the database. No statement is run here, so true
// means the key was accepted for use, not that it fits the file; a wrong key shows at the first
// read.
bool TSqliteMcDriver::UseKey(const QByteArray& rawKey)
{
    if (!FDb || rawKey.size() != 32) {
        setLastError(QSqlError(QStringLiteral("Clave no válida"), QString(), QSqlError::ConnectionError,
                               QString::number(SQLITE_MISUSE)));
        return false;
    }
    // SQLCipher 4's scheme named explicitly rather than left to the build's defaults. The key is
    // handed over in SQLCipher's raw form x'…', so no derivation runs at each opening: the key
    // is already random.
    const int cipher = sqlite3mc_cipher_index("sqlcipher");
    // The cipher and its version 4 settings must be in place before the key is applied. Each call
    // returns the value now in force, so a different answer means that the setting was not taken.
    if (cipher < 0 || sqlite3mc_config(FDb, "cipher", cipher) != cipher ||
        sqlite3mc_config_cipher(FDb, "sqlcipher", "legacy", 4) != 4) {
        setLastError(QSqlError(QStringLiteral("El cifrado SQLCipher 4 no está disponible"), QString(),
                               QSqlError::ConnectionError, QString::number(SQLITE_ERROR)));
        return false;
    }
    // The 32 bytes become 64 hex digits, 67 characters with the x and the quotes.
    QByteArray text = "x'" + rawKey.toHex() + "'";
    const int rc = sqlite3_key_v2(FDb, "main", text.constData(), int(text.size()));
    text.fill('\0');
    if (rc != SQLITE_OK) {
        setLastError(MakeError(FDb, QStringLiteral("No se pudo aplicar la clave"), QSqlError::ConnectionError, rc));
        return false;
    }
    return true;
}

QString TSqliteMcDriver::SqliteVersion() { return QString::fromLatin1(sqlite3_libversion()); }

QString TSqliteMcDriver::CipherVersion() { return QString::fromLatin1(sqlite3mc_version()); }
