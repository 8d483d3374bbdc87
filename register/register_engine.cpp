/*
 * Gives the engines their shared base, a named Qt connection with defaults for what an engine need
 * not override, and runs the register's statements on it. A statement is prepared, bound and
 * executed, and a failure at either database step ends in ThrowRegisterError, which turns it into
 * one of the register's exceptions. TWriteTransaction brackets the writes: the engine begins it,
 * Commit ends it, and its destructor rolls back whatever was left open.
 */
#include "register_engine.h"

#include <atomic>

TRegisterEngine::TRegisterEngine(const QString& driver)
{
    // Qt replaces a connection added under a name already in use, so each engine takes the next
    // number: the first is "patient-register-1". Atomic, so engines made in different threads
    // cannot draw the same one.
    static std::atomic<int> counter{0};
    FConnectionName = QStringLiteral("patient-register-%1").arg(++counter);
    FDatabase = QSqlDatabase::addDatabase(driver, FConnectionName);
    if (!FDatabase.isValid())
        throw ERegisterError(QStringLiteral("No se pudo abrir el registro: falta el controlador de base de "
                                            "datos %1 (reinstale el programa).")
                                 .arg(driver)
                                 .toStdString());
}

TRegisterEngine::~TRegisterEngine()
{
    FDatabase.close();
    // Qt removes a connection only once no handle to it is left.
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

bool TRegisterEngine::ConnectionLost(const QSqlError&) const
{
    return false;
}

void TRegisterEngine::EnsureConnected(const QString&) {}

void TRegisterEngine::UsePrivateCopy()
{
    throw ERegisterError(QStringLiteral("No se pudo abrir el registro: %1.").arg(ReadOnlyReason()).toStdString());
}

void TRegisterEngine::WhenChecked(QObject* context, std::function<void(const QString&, const QString&)> done)
{
    // Queued even though there is nothing to wait for, so `done` never runs inside this call and
    // callers meet the same order as with a real check.
    QMetaObject::invokeMethod(context, [done = std::move(done)] { done({}, {}); }, Qt::QueuedConnection);
}

void ThrowRegisterError(TRegisterEngine& engine, const QSqlError& error, const QString& action)
{
    // Damage goes first: when the engine recognises it, this throws and the more general errors
    // below are not reached.
    engine.ThrowIfDamaged(error, action);
    const std::string message =
        QStringLiteral("No se pudo %1: %2.").arg(action, engine.Reason(error)).toStdString();
    if (engine.ConnectionLost(error))
        throw ERegisterConnectionLost(message);
    throw ERegisterError(message);
}

QSqlQuery PrepareStatement(TRegisterEngine& engine, const QString& sql, const QString& action)
{
    // Must come before the query is made, since a query belongs to the connection it was created
    // on.
    engine.EnsureConnected(action);
    QSqlQuery query(engine.Database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        ThrowRegisterError(engine, query.lastError(), action);
    return query;
}

void ExecStatement(TRegisterEngine& engine, QSqlQuery& query, const QString& action)
{
    if (!query.exec())
        ThrowRegisterError(engine, query.lastError(), action);
}

void ExecFixed(TRegisterEngine& engine, const QString& sql, const QString& action)
{
    engine.EnsureConnected(action);
    QSqlQuery query(engine.Database());
    if (!query.exec(sql))
        ThrowRegisterError(engine, query.lastError(), action);
}

QStringList ReadNames(TRegisterEngine& engine, const QString& sql, const QString& name, const QString& action)
{
    QSqlQuery query = PrepareStatement(engine, sql, action);
    query.addBindValue(name);
    ExecStatement(engine, query, action);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

TWriteTransaction::TWriteTransaction(TRegisterEngine& engine, const QString& action)
    : FEngine(engine), FAction(action)
{
    if (const QString reason = FEngine.ReadOnlyReason(); !reason.isEmpty()) {
        FOpen = false;
        throw ERegisterError(QStringLiteral("No se pudo %1: %2.").arg(action, reason).toStdString());
    }
    FEngine.BeginWrite(FAction);
}

TWriteTransaction::~TWriteTransaction()
{
    if (!FOpen)
        return;
    // The engine may already have rolled back after the failure that brought us here; a second
    // failure would only hide the first.
    QSqlQuery rollback(FEngine.Database());
    rollback.exec(QStringLiteral("ROLLBACK"));
}

void TWriteTransaction::Commit()
{
    QSqlQuery commit(FEngine.Database());
    if (!commit.exec(QStringLiteral("COMMIT")))
        ThrowRegisterError(FEngine, commit.lastError(), FAction);
    // Cleared only after COMMIT succeeded, so a failed one is still rolled back by the destructor,
    // and before AfterCommit, so an exception from there does not send a ROLLBACK for work already
    // stored.
    FOpen = false;
    if (FEngine.AfterCommit)
        FEngine.AfterCommit();
}
