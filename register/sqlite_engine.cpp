// The register in an SQLite file: write-ahead log, full sync on every commit, foreign keys on,
// the schema version in PRAGMA user_version, the file and its folder readable by the owner only.
// A copy, or a register the user cannot write, is opened for reading only and never changed.
#include "PatientRegister.h"
#include "database_in_use.h"
#include "log_check.h"
#include "private_files.h"
#include "register_check.h"
#include "register_engine.h"
#include "register_schema.h"
#include "sqlite_mc_driver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString OpenAction = QStringLiteral("abrir el registro");

// SQLite's primary result codes, as Qt's driver reports them (possibly extended).
enum : int {
    SqlitePerm = 3, SqliteBusy = 5, SqliteLocked = 6, SqliteNoMem = 7, SqliteReadOnly = 8,
    SqliteIoErr = 10, SqliteCorrupt = 11, SqliteFull = 13, SqliteCantOpen = 14,
    SqliteConstraint = 19, SqliteAuth = 23, SqliteNotADb = 26,
};

enum class TSqliteUse { Register, Copy };

// The register's own SQLite, never the system's that QSQLITE links (see sqlite_mc_driver.h).
QString SqliteDriver()
{
    TSqliteMcDriver::Register();
    return QString::fromLatin1(TSqliteMcDriver::Name);
}

// The URI that opens `file` for reading only. A file nobody uses is opened immutable, so SQLite
// creates nothing beside it; one in use (or left with a log) is read through its log and locks.
QString ReadOnlyUri(const QString& file)
{
    const bool inUse = TDatabaseClaim(file).InUse();
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
           (inUse ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=ro&immutable=1"));
}

class TSqliteEngine final : public TRegisterEngine {
public:
    TSqliteEngine(const QString& file, TSqliteUse use)
        : TRegisterEngine(SqliteDriver()), FFile(QFileInfo(file).absoluteFilePath()), FUse(use)
    {
        const QString folder = QFileInfo(FFile).path();
        if (IsSymbolicLink(FFile))
            throw ERegisterError(QStringLiteral("No se pudo abrir el registro: %1 es un enlace simbólico; el registro "
                                                "tiene que ser un archivo normal.")
                                     .arg(QDir::toNativeSeparators(FFile))
                                     .toStdString());
        if (use == TSqliteUse::Copy) {
            if (!QFileInfo(FFile).isFile())
                throw ERegisterError(QStringLiteral("No se pudo abrir la copia: %1 no existe.")
                                         .arg(QDir::toNativeSeparators(FFile))
                                         .toStdString());
            FReadOnlyReason = QStringLiteral("es una copia abierta solo para leer; vuelva al registro habitual "
                                             "para guardar");
        } else {
            // A log nobody is using is replayed into a copy first; one of a program using the
            // register is live and its own.
            if (!TOpenHere::Contains(FFile) && !LockedByAnotherProgram(FFile))
                CheckLogBeside(FFile);
            CreatePrivateFolders(folder, OpenAction);
            CreatePrivateFile(FFile, OpenAction);
            // Whatever they were before: health data, the owner's only.
            RestrictMode(folder, 0700);
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                RestrictMode(FFile + QLatin1String(suffix), 0600);
            if (!CanWrite(FFile) || !CanWrite(folder))
                FReadOnlyReason = QStringLiteral("el registro es de solo lectura (no tiene permiso para cambiar el "
                                                 "archivo o su carpeta) y se abrió solo para leer");
        }
        if (FReadOnlyReason.isEmpty()) {
            Database().setDatabaseName(FFile);
        } else {
            Database().setDatabaseName(ReadOnlyUri(FFile));
            Database().setConnectOptions(QStringLiteral("SQLITE_MC_OPEN_URI;SQLITE_MC_OPEN_READONLY"));
        }
        if (!Database().open())
            ThrowRegisterError(*this, Database().lastError(), OpenAction);
        FOpenHere = std::make_unique<TOpenHere>(FFile);
        SetBusyTimeout(std::chrono::seconds(5));
        if (use == TSqliteUse::Copy)
            QuickCheck();
        else
            FCheck = std::make_unique<TBackgroundCheck>(Database().databaseName(), Database().connectOptions());
    }

    // Waits for nothing: once the check has found the register damaged, nothing more is read.
    void EnsureConnected(const QString& action) override
    {
        if (!FCheck)
            return;
        if (const std::optional<QString> detail = FCheck->Result(); detail && !detail->isEmpty())
            throw ERegisterDamaged(DamagedMessage(action, FFile, *detail).toStdString(), LastBackup(FFile));
    }

    QString WaitForCheck(const QString& action) override
    {
        const QString detail = FCheck ? FCheck->Wait() : QString();
        return detail.isEmpty() ? QString() : DamagedMessage(action, FFile, detail);
    }

    void WhenChecked(QObject* context, std::function<void(const QString&, const QString&)> done) override
    {
        if (!FCheck)
            return TRegisterEngine::WhenChecked(context, std::move(done));
        FCheck->WhenFinished(context, [done = std::move(done), file = FFile](const QString& detail) {
            if (detail.isEmpty())
                done({}, {});
            else
                done(DamagedMessage(QStringLiteral("usar el registro"), file, detail), LastBackup(file));
        });
    }

    void ThrowIfDamaged(const QSqlError& error, const QString& action) override
    {
        const int code = error.nativeErrorCode().toInt() & 0xff;
        if (FUse == TSqliteUse::Register && (code == SqliteCorrupt || code == SqliteNotADb))
            throw ERegisterDamaged(DamagedMessage(action, FFile, error.text(), TDamageSeen::ByReading).toStdString(),
                                   LastBackup(FFile));
    }

    QString Description() const override
    {
        const QFileInfo info(FFile);
        return QStringLiteral("%1 en %2").arg(info.fileName(), QDir::toNativeSeparators(info.path()));
    }

    void StartUsing() override
    {
        if (FReadOnlyReason.isEmpty()) {
            // Turning the log on writes the file's header: not before the check has found it whole.
            if (SingleValue(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("wal"))
                RefuseIfDamaged(OpenAction);
            ExecFixed(*this, QStringLiteral("PRAGMA journal_mode = WAL"), OpenAction);
        }
        ExecFixed(*this, QStringLiteral("PRAGMA synchronous = FULL"), OpenAction);
        ExecFixed(*this, QStringLiteral("PRAGMA foreign_keys = ON"), OpenAction);
        // Statement journals and sorts in memory: no file in /var/tmp created and removed for
        // every save, and no fragment of a patient's data written there.
        ExecFixed(*this, QStringLiteral("PRAGMA temp_store = MEMORY"), OpenAction);
    }

    void FinishOpening() override
    {
        if (FPrivateCopy) {
            FMigrating = false;
            ExecFixed(*this, QStringLiteral("PRAGMA query_only = ON"), OpenAction);
        }
    }

    bool IsEmpty() override
    {
        return SingleValue(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() == 0 && SchemaVersion() == 0;
    }

    QStringList TableColumns(const QString& table) override
    {
        return ReadNames(*this,
                         QStringLiteral("SELECT p.name FROM sqlite_master m, pragma_table_info(m.name) p"
                                        " WHERE m.type = 'table' AND m.name = ?"),
                         table, OpenAction);
    }

    QString ReadOnlyReason() const override { return FMigrating ? QString() : FReadOnlyReason; }

    // The copy is written whole into a private temporary folder and migrated there; the file the
    // user chose is only read.
    void UsePrivateCopy() override
    {
        FWorkFolder = std::make_unique<QTemporaryDir>();
        if (!FWorkFolder->isValid())
            throw ERegisterError(QStringLiteral("No se pudo abrir el registro: no se pudo crear una carpeta temporal "
                                                "para leer la copia (%1).")
                                     .arg(FWorkFolder->errorString())
                                     .toStdString());
        RestrictMode(FWorkFolder->path(), 0700);
        const QString working = FWorkFolder->filePath(QStringLiteral("registro.sqlite"));
        QSqlQuery copy = PrepareStatement(*this, QStringLiteral("VACUUM INTO ?"), OpenAction);
        copy.addBindValue(working);
        ExecStatement(*this, copy, OpenAction);
        copy.finish();
        Database().close();
        Database().setConnectOptions(QString());
        Database().setDatabaseName(working);
        if (!Database().open())
            ThrowRegisterError(*this, Database().lastError(), OpenAction);
        SetBusyTimeout(std::chrono::seconds(5));
        FPrivateCopy = true;
        FMigrating = true;
    }

    QString KeyColumn() const override { return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString KeyOnlyTable() const override { return QStringLiteral(" WITHOUT ROWID"); }

    int SchemaVersion() override { return SingleValue(QStringLiteral("PRAGMA user_version")).toInt(); }

    void SetSchemaVersion(int version) override
    {
        ExecFixed(*this, QStringLiteral("PRAGMA user_version = %1").arg(version), OpenAction);
    }

    void QuickCheck()
    {
        const QString result = SingleValue(QStringLiteral("PRAGMA quick_check")).toString();
        if (result != QLatin1String("ok"))
            throw ERegisterError(QStringLiteral("No se pudo abrir la copia: el archivo está dañado (la comprobación "
                                                "encontró: %1); no se ha modificado.")
                                     .arg(result.left(200))
                                     .toStdString());
    }

    QVariant SingleValue(const QString& sql)
    {
        QSqlQuery query = PrepareStatement(*this, sql, OpenAction);
        ExecStatement(*this, query, OpenAction);
        return query.next() ? query.value(0) : QVariant();
    }

    void BeginWrite(const QString& action) override
    {
        RefuseIfDamaged(action);
        ExecFixed(*this, QStringLiteral("BEGIN IMMEDIATE"), action);
    }

    void SetBusyTimeout(std::chrono::milliseconds wait) override
    {
        ExecFixed(*this, QStringLiteral("PRAGMA busy_timeout = %1").arg(wait.count()), OpenAction);
    }

    // VACUUM INTO writes a consistent snapshot while other connections keep working. It goes to
    // a private temporary file beside the target, which replaces the target only when complete,
    // and only when the target is no database in use: a program using it would lose what it saved,
    // or replay its log onto the new file and damage it.
    void Backup(const QString& file) override
    {
        const QString action = QStringLiteral("hacer la copia de seguridad");
        const QFileInfo target(file);
        const QString inUse = QStringLiteral("%1 es un registro en uso (otro programa lo tiene abierto, o no se cerró "
                                             "bien y conserva su diario); elija otro nombre")
                                  .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        if (SameFile(target.absoluteFilePath(), FFile))
            throw ERegisterError(QStringLiteral("No se pudo %1: %2 es el propio registro; elija otro nombre.")
                                     .arg(action, QDir::toNativeSeparators(target.absoluteFilePath()))
                                     .toStdString());
        if (TDatabaseClaim(target.absoluteFilePath()).InUse())
            throw ERegisterError(QStringLiteral("No se pudo %1: %2.").arg(action, inUse).toStdString());
        QByteArray temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                                 QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            ThrowSystemError(action, errno, target.absolutePath());
        ::close(fd);
        struct TRemoveUnlessKept {
            const char* Name;
            bool Kept = false;
            ~TRemoveUnlessKept() { if (!Kept) ::unlink(Name); }
        } guard{temporary.constData()};
        QSqlQuery vacuum = PrepareStatement(*this, QStringLiteral("VACUUM INTO ?"), action);
        vacuum.addBindValue(QFile::decodeName(temporary));
        ExecStatement(*this, vacuum, action);
        SyncPath(QFile::decodeName(temporary));
        // Claimed again while it is replaced: nobody may have begun using it meanwhile, and nobody
        // can begin until the new file is in place.
        const TDatabaseClaim claim(target.absoluteFilePath());
        if (claim.InUse())
            throw ERegisterError(QStringLiteral("No se pudo %1: %2.").arg(action, inUse).toStdString());
        if (std::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
            ThrowSystemError(action, errno, target.absolutePath());
        guard.Kept = true;
        SyncPath(target.absolutePath());
        if (FUse == TSqliteUse::Register)
            NoteLastBackup(FFile, target.absoluteFilePath());
    }

    QString Reason(const QSqlError& error) const override
    {
        switch (error.nativeErrorCode().toInt() & 0xff) {
        case SqliteFull:
            return QStringLiteral("el disco está lleno");
        case SqliteIoErr:
            return QStringLiteral("el sistema no pudo leer o escribir el archivo del registro (puede que el "
                                  "disco esté lleno o desconectado)");
        case SqliteReadOnly:
            return QStringLiteral("el registro es de solo lectura (el archivo o su carpeta no admiten cambios)");
        case SqliteCantOpen:
            return QStringLiteral("no se puede abrir el archivo del registro ni crear sus archivos auxiliares; "
                                  "compruebe que la carpeta existe y admite cambios");
        case SqliteBusy:
        case SqliteLocked:
            return QStringLiteral("otro programa está usando el registro; inténtelo de nuevo en unos momentos");
        case SqlitePerm:
        case SqliteAuth:
            return QStringLiteral("no hay permiso para usar el archivo del registro");
        case SqliteCorrupt:
        case SqliteNotADb:
            return QStringLiteral("el archivo está dañado o no es un registro de pacientes");
        case SqliteConstraint:
            return QStringLiteral("los datos no concuerdan con el registro (puede que el paciente se haya borrado)");
        case SqliteNoMem:
            return QStringLiteral("no queda memoria libre");
        default:
            return QStringLiteral("error de la base de datos (%1)").arg(error.text());
        }
    }

private:
    void RefuseIfDamaged(const QString& action)
    {
        if (const QString failure = WaitForCheck(action); !failure.isEmpty())
            throw ERegisterDamaged(failure.toStdString(), LastBackup(FFile));
    }

    static bool SameFile(const QString& a, const QString& b)
    {
        const QString resolved = QFileInfo(a).canonicalFilePath();
        return a == b || (!resolved.isEmpty() && resolved == QFileInfo(b).canonicalFilePath());
    }

    QString FFile;
    TSqliteUse FUse;
    QString FReadOnlyReason;
    std::unique_ptr<QTemporaryDir> FWorkFolder;
    std::unique_ptr<TOpenHere> FOpenHere;
    bool FPrivateCopy = false;
    bool FMigrating = false;
    // Last, so it ends before the connection it checks closes.
    std::unique_ptr<TBackgroundCheck> FCheck;
};

} // namespace

QString TPatientRegister::DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/registro.sqlite");
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqlite(const QString& file)
{
    return std::make_unique<TPatientRegister>(std::make_unique<TSqliteEngine>(file, TSqliteUse::Register));
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqliteCopy(const QString& file)
{
    return std::make_unique<TPatientRegister>(std::make_unique<TSqliteEngine>(file, TSqliteUse::Copy));
}
