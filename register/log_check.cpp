/*
 * Replays a leftover log into a private copy and finds out whether a sound register comes out of
 * it. CheckLogBeside returns at once when no log lies beside the file; otherwise it copies the
 * database and its logs into a TPrivateFolder and hands the copy to ReplayAndCheck. That opens the
 * copy through SQLite, which makes the replay happen, and returns a phrase that is empty when
 * nothing was found wrong. A non-empty phrase goes to Refuse, which throws.
 */
#include "log_check.h"

#include "PatientRegister.h"
#include "database_in_use.h"
#include "private_files.h"
#include "register_key_file.h"
#include "sqlite_mc_driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// "-shm" is left out because SQLite rebuilds that index from the "-wal" file: alone it triggers no
// check, and it is not copied.
const QStringList LogSuffixes{QStringLiteral("-wal"), QStringLiteral("-journal")};

// The register's log files present beside it, by name, for the message.
QStringList LogsBeside(const QString& file)
{
    QStringList names;
    for (const QString& suffix : LogSuffixes)
        if (QFileInfo(file + suffix).exists())
            names << QFileInfo(file + suffix).fileName();
    return names;
}

[[noreturn]] void Refuse(const QString& file, const QString& found)
{
    throw ERegisterError(
        QStringLiteral("No se pudo abrir el registro: junto a %1 hay un diario de cambios (%2) que no le corresponde "
                       "o que lo dejaría dañado; se probó antes en una copia privada y %3. No se ha abierto ni "
                       "modificado nada. Si ha copiado una copia de seguridad sobre el registro, ese diario es del "
                       "registro anterior: muévalo a otra carpeta (con %4-shm, si está) y vuelva a abrir el "
                       "registro; si no, guarde aparte el registro con sus archivos de diario y pida ayuda técnica "
                       "antes de usarlo.")
            .arg(QDir::toNativeSeparators(file), LogsBeside(file).join(QStringLiteral(", ")), found,
                 QFileInfo(file).fileName())
            .toStdString());
}

// What the copy holds once its log is replayed: "" for a register of this program or an empty
// database, otherwise what was found.
QString ReplayAndCheck(const QString& copy, const TSecretBytes* dataKey)
{
    // Connection names are shared by the whole process, so each call takes the next number and two
    // checks at once cannot replace each other's connection.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("register-log-check-%1").arg(++counter);
    TSqliteMcDriver::Register();
    QString found;
    bool empty = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(TSqliteMcDriver::Name), name);
        db.setDatabaseName(copy);
        if (!db.open()) {
            found = QStringLiteral("no se pudo leer (detalle: %1)").arg(db.lastError().text());
        } else if (auto* driver = static_cast<TSqliteMcDriver*>(db.driver());
                   dataKey && !driver->UseKey(dataKey->Bytes())) {
            found = QStringLiteral("no se pudo leer (detalle: %1)").arg(driver->lastError().text());
        } else {
            QSqlQuery query(db);
            // As the register opens it: a file in rollback mode with a log beside it takes that
            // log up when switched to write-ahead logging.
            query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            query.finish();
            // The whole check, not the quick one: a stale log over a backup can leave the tables
            // readable and only their indexes wrong, which the quick check does not compare.
            if (!query.exec(QStringLiteral("PRAGMA integrity_check(20)")) || !query.next())
                found = QStringLiteral("no se pudo leer (detalle: %1)").arg(query.lastError().text());
            else if (const QString result = query.value(0).toString(); result != QLatin1String("ok"))
                found = QStringLiteral("quedó dañada (detalle: %1)").arg(result.left(200));
            query.finish();
            // No schema entries and user_version 0 count as an empty database, which skips the
            // opening test below. With no tables but user_version 3 the expression gives 0, so the
            // test still runs.
            if (found.isEmpty() && query.exec(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master) = 0 AND "
                                                             "(SELECT user_version FROM pragma_user_version) = 0")) &&
                query.next())
                empty = query.value(0).toBool();
            query.finish();
            db.close();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection it removes, hence the inner block
    // that ends just before.
    QSqlDatabase::removeDatabase(name);
    if (!found.isEmpty() || empty)
        return found;
    // A sound database can still belong to another program, so the register's own opening code has
    // the last word. It runs once the connection above is gone, and its error becomes the phrase
    // returned.
    try {
        if (dataKey)
            TPatientRegister::OpenSqliteCopyWithKey(copy, *dataKey);
        else
            TPatientRegister::OpenSqliteCopy(copy);
    } catch (const ERegisterError& error) {
        return QStringLiteral("el resultado no es un registro de este programa (detalle: %1)")
            .arg(QString::fromUtf8(error.what()));
    }
    return {};
}

} // namespace

void CheckLogBeside(const QString& file, const TSecretBytes* dataKey)
{
    if (LogsBeside(file).isEmpty())
        return;
    // Must live until the check is over: its destructor deletes the copy, on a normal return and
    // when an exception passes through.
    const TPrivateFolder folder(QStringLiteral("abrir el registro"));
    const QString copy = folder.FilePath(QStringLiteral("registro.sqlite"));
    // The empty suffix stands for the database itself. Each log keeps its suffix after the copy's
    // name (registro.sqlite-wal beside registro.sqlite), because SQLite finds a log by that name.
    for (const QString& suffix : QStringList{QString()} + LogSuffixes) {
        if (!QFileInfo::exists(file + suffix))
            continue;
        QFile source(file + suffix);
        if (!source.copy(copy + suffix))
            throw ERegisterError(QStringLiteral("No se pudo abrir el registro: tiene al lado un diario de cambios (%1) "
                                                "que hay que comprobar en una copia privada antes de usarlo, y no se "
                                                "pudo copiar %2 (%3). No se ha abierto ni modificado nada.")
                                     .arg(LogsBeside(file).join(QStringLiteral(", ")),
                                          QFileInfo(file + suffix).fileName(), source.errorString())
                                     .toStdString());
    }
    if (const QString found = ReplayAndCheck(copy, dataKey); !found.isEmpty())
        Refuse(file, found);
}
