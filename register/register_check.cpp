/*
 * Checks a register for damage, on the calling thread or in the background, and words what the
 * user is told about it. TBackgroundCheck runs QuickCheckDetail on its own thread and stores the
 * text in FResult, which Result polls, Wait blocks for and WhenFinished has delivered to a
 * callback; FMutex guards all of that state. NoteLastBackup keeps the latest backup's path in a
 * small file beside the register, and DamagedMessage reads it back through LastBackup to suggest a
 * way out.
 */
#include "register_check.h"

#include "private_files.h"
#include "sqlite_mc_driver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace {

// Enough of SQLite's list of faults to tell what kind of damage it is.
constexpr int DetailLength = 300;

QString NoteFile(const QString& file)
{
    return file + QStringLiteral(".ultimo-respaldo");
}

} // namespace

// Returns an empty text for a sound database, otherwise SQLite's faults or the error that stopped
// the check. Qt ties a connection to the thread that made it, so it is created, used and removed
// within this one call, whichever thread runs it.
QString QuickCheckDetail(const QString& database, const QString& options, const TSecretBytes& dataKey)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("register-quick-check-%1").arg(++counter);
    QString detail;
    {
        TSqliteMcDriver::Register();
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(TSqliteMcDriver::Name), name);
        db.setConnectOptions(options);
        db.setDatabaseName(database);
        if (!db.open()) {
            detail = db.lastError().text();
        } else if (auto* driver = static_cast<TSqliteMcDriver*>(db.driver());
                   !dataKey.IsEmpty() && !driver->UseKey(dataKey.Bytes())) {
            detail = driver->lastError().text();
            db.close();
        } else {
            QSqlQuery query(db);
            // Waits up to five seconds for another connection's lock, so that a brief write
            // elsewhere is not reported as damage.
            query.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
            if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
                detail = query.lastError().text();
            } else {
                QStringList found;
                while (query.next())
                    found << query.value(0).toString();
                // A sound database gives exactly one row, "ok". Anything else is joined into one
                // text; with no rows at all the query's error is used, or a fixed phrase, so that
                // a failed check never returns an empty detail.
                if (found != QStringList{QStringLiteral("ok")})
                    detail = !found.isEmpty() ? found.join(QStringLiteral("; "))
                             : query.lastError().text().isEmpty() ? QStringLiteral("no dio resultado")
                                                                  : query.lastError().text();
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return detail.left(DetailLength);
}

TBackgroundCheck::TBackgroundCheck(const QString& database, const QString& options, const TSecretBytes& dataKey)
{
    // The arguments are captured by value because the thread outlives the constructor call that
    // received them.
    FThread = std::thread([this, database, options, dataKey] {
        const QString detail = QuickCheckDetail(database, options, dataKey);
        const std::lock_guard lock(FMutex);
        FResult = detail;
        // Storing the result and looking for a callback happen under one lock, as do the opposite
        // steps in WhenFinished, so a callback registered at that very moment is neither lost nor
        // run twice.
        if (FDone)
            QMetaObject::invokeMethod(FContext, [done = std::move(FDone), detail] { done(detail); },
                                      Qt::QueuedConnection);
        FEnded.notify_all();
    });
}

TBackgroundCheck::~TBackgroundCheck()
{
    // Blocks until the check has ended, as the thread still uses this object's members.
    FThread.join();
}

std::optional<QString> TBackgroundCheck::Result() const
{
    const std::lock_guard lock(FMutex);
    return FResult;
}

QString TBackgroundCheck::Wait() const
{
    std::unique_lock lock(FMutex);
    // The predicate covers a check that ended before the call, when no further notification would
    // come, and spurious wake-ups.
    FEnded.wait(lock, [this] { return FResult.has_value(); });
    return *FResult;
}

void TBackgroundCheck::WhenFinished(QObject* context, std::function<void(const QString&)> done)
{
    const std::lock_guard lock(FMutex);
    if (FResult) {
        // Queued even though the result is ready, so the callback runs later from the context's
        // event loop, never inside this call while FMutex is held.
        QMetaObject::invokeMethod(context, [done = std::move(done), detail = *FResult] { done(detail); },
                                  Qt::QueuedConnection);
        return;
    }
    // There is room for one callback: a second call before the check ends replaces the first.
    FContext = context;
    FDone = std::move(done);
}

void NoteLastBackup(const QString& file, const QString& backup)
{
    try {
        ReplaceFileWith(NoteFile(file), QFileInfo(backup).absoluteFilePath().toUtf8(),
                        QStringLiteral("anotar la copia de seguridad"));
    } catch (const std::exception&) {
        // The backup itself is whole; only its name will be missing from a later message.
    }
}

QString LastBackup(const QString& file)
{
    QFile note(NoteFile(file));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    const QString backup = QString::fromUtf8(note.read(64 * 1024)).trimmed();
    // A noted backup that has since been moved or deleted counts as none, so the message does not
    // point to a missing file.
    return !backup.isEmpty() && QFileInfo(backup).isFile() ? backup : QString();
}

QString DamagedMessage(const QString& action, const QString& file, const QString& detail, TDamageSeen seen)
{
    const QString backup = LastBackup(file);
    const QString what =
        backup.isEmpty()
            ? QStringLiteral("No consta ninguna copia de seguridad hecha con este programa: guarde aparte el archivo "
                             "dañado y pida ayuda técnica antes de usarlo.")
            : QStringLiteral("La última copia de seguridad es %1, del %2: «Restaurar copia…» la pone en su lugar y "
                             "guarda aparte el registro dañado.")
                  .arg(QDir::toNativeSeparators(backup),
                       QFileInfo(backup).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    const QString damaged = seen == TDamageSeen::ByCheck
                                ? QStringLiteral("el registro %1 está dañado").arg(QDir::toNativeSeparators(file))
                                : QStringLiteral("el archivo %1 está dañado o no es un registro de pacientes")
                                      .arg(QDir::toNativeSeparators(file));
    // The four texts go in through one arg call, so a percent sign in a path or in SQLite's detail
    // is not taken for a placeholder.
    return QStringLiteral("No se pudo %1: %2; no se ha modificado y no se usará ni se escribirá nada en él (lo que se "
                          "haya listado de él puede estar incompleto). %3 (Detalle de SQLite: %4)")
        .arg(action, damaged, what, detail);
}
