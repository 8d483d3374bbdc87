// What differs between the database engines under the patient register: the connection and its
// settings, where the schema version is kept, the auto-numbered key's column type, how a write
// transaction starts, the backup and what an engine's errors mean. Every query of the register is
// written once, with bound parameters, in SQL that both SQLite and PostgreSQL run.
#pragma once

#include "register_error.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class TRegisterEngine {
public:
    TRegisterEngine(const TRegisterEngine&) = delete;
    TRegisterEngine& operator=(const TRegisterEngine&) = delete;
    // Closes the connection and takes it out of Qt's list of connections.
    virtual ~TRegisterEngine();

    QSqlDatabase& Database() { return FDatabase; }

    // Runs after each write transaction's commit succeeded (TPatientRegister::SetAfterCommit).
    std::function<void()> AfterCommit;

    // "registro.sqlite en /home/…" or "servidor host:puerto/base".
    virtual QString Description() const = 0;

    // Settings that may write to the database (SQLite's journal mode), applied once the database
    // is known to be a register this program may use.
    virtual void StartUsing() = 0;
    // Runs once the schema is up to date, before the register is used.
    virtual void FinishOpening() {}

    // Nothing at all is stored yet: no table, view or other object, and no version.
    virtual bool IsEmpty() = 0;
    // The columns of the ordinary table `table` of the register's schema; empty when there is no
    // such table (a view or a foreign table of that name is none).
    virtual QStringList TableColumns(const QString& table) = 0;

    // Why nothing may be written (a copy opened for reading, a register the user cannot write), as
    // a Spanish phrase completing "No se pudo guardar la visita: …"; empty when writing is allowed.
    virtual QString ReadOnlyReason() const { return {}; }
    // For a register opened for reading whose schema is older: continues on a private temporary
    // copy, brought up to date there, so the file itself is never changed.
    virtual void UsePrivateCopy();
    // Whether the connection to a server is encrypted; none for a local file.
    virtual std::optional<bool> Encrypted() { return std::nullopt; }

    // The check started as the register opened (SQLite's quick check, in the background): waits
    // for its end and gives the message refusing `action` when it found the register damaged;
    // empty when whole, or when there was no such check.
    virtual QString WaitForCheck(const QString& /*action*/) { return {}; }
    // Calls `done` with WaitForCheck's message and the last backup known in `context`'s thread,
    // through its event loop, once the check has ended; at once (queued) when there is none.
    virtual void WhenChecked(QObject* context, std::function<void(const QString&, const QString&)> done);

    // The column definition of an auto-numbered primary key "id", as the schema's "{key}".
    virtual QString KeyColumn() const = 0;
    // What follows the definition of a table that is all primary key, so that it is stored as that
    // key's B-tree alone (SQLite's " WITHOUT ROWID"); empty where tables are stored so anyway.
    virtual QString KeyOnlyTable() const = 0;

    // The schema version stored in the database: 0 for an empty one.
    virtual int SchemaVersion() = 0;
    // Stores the version; called inside the migration's transaction.
    virtual void SetSchemaVersion(int version) = 0;

    // Starts a transaction that will write, taking the write lock at once (waiting up to the busy
    // timeout for another writer) so it cannot fail half-way for a lock. Refused with the
    // read-only reason when writing is not allowed.
    virtual void BeginWrite(const QString& action) = 0;
    virtual void SetBusyTimeout(std::chrono::milliseconds wait) = 0;

    // A consistent copy of the whole register into `file`, which is replaced when it exists.
    virtual void Backup(const QString& file) = 0;

    // Why a statement failed, as a Spanish phrase that completes "No se pudo guardar la visita: …".
    virtual QString Reason(const QSqlError& error) const = 0;
    // Throws ERegisterDamaged when the failure means the database itself is damaged.
    virtual void ThrowIfDamaged(const QSqlError& /*error*/, const QString& /*action*/) {}
    // The failure means the connection to the server is gone (ERegisterConnectionLost).
    virtual bool ConnectionLost(const QSqlError& error) const;
    // Runs before each statement that may start an operation: an engine whose connection was
    // lost opens it again here, or throws ERegisterConnectionLost when it cannot.
    virtual void EnsureConnected(const QString& action);

protected:
    // Adds a connection of this Qt SQL driver under a name no other register uses.
    explicit TRegisterEngine(const QString& driver);

private:
    QString FConnectionName;
    QSqlDatabase FDatabase;
};

// The statements of the register and of the engines all run through these: a failure throws
// ERegisterError (or ERegisterConnectionLost) "No se pudo <action>: <reason>."
[[noreturn]] void ThrowRegisterError(TRegisterEngine& engine, const QSqlError& error, const QString& action);
QSqlQuery PrepareStatement(TRegisterEngine& engine, const QString& sql, const QString& action);
void ExecStatement(TRegisterEngine& engine, QSqlQuery& query, const QString& action);
// A statement without parameters (schema changes, transaction control).
void ExecFixed(TRegisterEngine& engine, const QString& sql, const QString& action);
// The first column of every row `sql` gives with `name` bound to its one parameter.
QStringList ReadNames(TRegisterEngine& engine, const QString& sql, const QString& name, const QString& action);

// One write transaction: committed by Commit(), rolled back when left any other way.
class TWriteTransaction {
public:
    TWriteTransaction(TRegisterEngine& engine, const QString& action);
    ~TWriteTransaction();
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;
    void Commit();

private:
    TRegisterEngine& FEngine;
    QString FAction;
    bool FOpen = true;
};
