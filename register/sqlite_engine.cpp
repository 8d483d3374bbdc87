// The register in an SQLite file: write-ahead log, full sync on every commit, foreign keys on,
// the schema version in PRAGMA user_version, the file and its folder readable by the owner only.
// A copy, or a register the user cannot write, is opened for reading only and never changed.
// An encrypted register is read with its data key, unwrapped from the key file beside it before
// anything is opened, so a wrong passphrase leaves every file as it was.
#include "PatientRegister.h"
#include "database_in_use.h"
#include "log_check.h"
#include "private_files.h"
#include "register_check.h"
#include "register_engine.h"
#include "register_key_file.h"
#include "register_schema.h"
#include "sqlite_mc_driver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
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

// What is at the register's place must be a regular file, empty or a database: SQLite would take
// a file shorter than its smallest page for an empty database and write over it, and would put its
// journal beside a device.
void RefuseNoRegisterFile(const QString& file)
{
    const TPathKind kind = KindOfPath(file);
    const QString shown = QDir::toNativeSeparators(file);
    if (kind.Exists && !kind.Regular)
        throw ERegisterError(QStringLiteral("No se pudo abrir el registro: %1 no es un archivo normal (es una carpeta, "
                                            "un dispositivo u otra cosa); no se ha modificado. Elija un archivo.")
                                 .arg(shown)
                                 .toStdString());
    constexpr qint64 SmallestDatabase = 512;
    if (kind.Exists && kind.Size > 0 && kind.Size < SmallestDatabase)
        throw ERegisterError(QStringLiteral("No se pudo abrir el registro: %1 tiene %2 bytes y no es un registro de "
                                            "pacientes ni un archivo vacío; no se ha modificado. Elija otro archivo.")
                                 .arg(shown)
                                 .arg(kind.Size)
                                 .toStdString());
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
    TSqliteEngine(const QString& file, TSqliteUse use, TSecretBytes dataKey = {})
        : TRegisterEngine(SqliteDriver()), FFile(QFileInfo(file).absoluteFilePath()), FUse(use),
          FDataKey(std::move(dataKey))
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
            RefuseNoRegisterFile(FFile);
            // A log nobody is using is replayed into a copy first; one of a program using the
            // register is live and its own.
            if (!TOpenHere::Contains(FFile) && !LockedByAnotherProgram(FFile))
                CheckLogBeside(FFile, FDataKey.IsEmpty() ? nullptr : &FDataKey);
            CreatePrivateFolders(folder, OpenAction);
            CreatePrivateFile(FFile, OpenAction);
            // Whatever they were before: health data, the owner's only.
            RestrictMode(folder, 0700);
            // A file its owner made read-only stays so, for the owner too (root writes any file).
            const TPathKind kind = KindOfPath(FFile);
            const bool keptReadOnly = kind.OwnedByUser && !kind.OwnerMayWrite;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                RestrictMode(FFile + QLatin1String(suffix), keptReadOnly && !*suffix ? 0400 : 0600);
            if (keptReadOnly)
                FReadOnlyReason = QStringLiteral("el archivo del registro es de solo lectura (su dueño le quitó el "
                                                 "permiso de escritura) y se abrió solo para leer");
            else if (!CanWrite(FFile) || !CanWrite(folder))
                FReadOnlyReason = QStringLiteral("el registro es de solo lectura (no tiene permiso para cambiar el "
                                                 "archivo o su carpeta) y se abrió solo para leer");
        }
        if (FReadOnlyReason.isEmpty()) {
            Database().setDatabaseName(FFile);
        } else {
            Database().setDatabaseName(ReadOnlyUri(FFile));
            Database().setConnectOptions(QStringLiteral("SQLITE_MC_OPEN_URI;SQLITE_MC_OPEN_READONLY"));
        }
        OpenDatabase();
        FOpenHere = std::make_unique<TOpenHere>(FFile);
        SetBusyTimeout(std::chrono::seconds(5));
        if (use == TSqliteUse::Copy)
            QuickCheck();
        else
            FCheck = std::make_unique<TBackgroundCheck>(Database().databaseName(), Database().connectOptions(),
                                                        FDataKey);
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
        FWorkFolder = std::make_unique<TPrivateFolder>(OpenAction);
        const QString working = FWorkFolder->FilePath(QStringLiteral("registro.sqlite"));
        QSqlQuery copy = PrepareStatement(*this, QStringLiteral("VACUUM INTO ?"), OpenAction);
        copy.addBindValue(working);
        ExecStatement(*this, copy, OpenAction);
        copy.finish();
        Database().close();
        Database().setConnectOptions(QString());
        Database().setDatabaseName(working);
        OpenDatabase();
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
        // An encrypted register's backup is encrypted with the same key (VACUUM INTO keeps it),
        // so its key file goes beside it first: a backup is never without its key.
        const QString keyFile = RegisterKeys::KeyFileFor(target.absoluteFilePath());
        if (!FDataKey.IsEmpty()) {
            QFile own(RegisterKeys::KeyFileFor(FFile));
            if (!own.open(QIODevice::ReadOnly))
                throw ERegisterError(QStringLiteral("No se pudo %1: no se pudo leer el archivo de clave del registro "
                                                    "(%2).")
                                         .arg(action, own.errorString())
                                         .toStdString());
            ReplaceFileWith(keyFile, own.readAll(), action);
        }
        if (std::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
            ThrowSystemError(action, errno, target.absolutePath());
        guard.Kept = true;
        // A plain backup over an encrypted one: the old key belongs to nothing now.
        if (FDataKey.IsEmpty())
            ::unlink(QFile::encodeName(keyFile).constData());
        SyncPath(target.absolutePath());
        if (FUse == TSqliteUse::Register)
            NoteLastBackup(FFile, target.absoluteFilePath());
    }

    // The data key's encrypted copy of the whole register at `file`, for a conversion: VACUUM
    // INTO a URI naming the key in SQLCipher's raw form x'…' (as the driver gives it), so the copy
    // is encrypted as it is written.
    void EncryptedCopy(const QString& file, const TSecretBytes& key, const QString& action)
    {
        QSqlQuery vacuum = PrepareStatement(*this, QStringLiteral("VACUUM INTO ?"), action);
        vacuum.addBindValue(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?key=x%27") +
                            QString::fromLatin1(key.Bytes().toHex()) + QStringLiteral("%27"));
        ExecStatement(*this, vacuum, action);
        SyncPath(file);
    }

    // Every table's name and row count, in name order.
    QList<std::pair<QString, qlonglong>> RowCounts(const QString& action)
    {
        QList<std::pair<QString, qlonglong>> counts;
        for (const QString& table :
             ReadNames(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> ? "
                                             "ORDER BY name"),
                       QStringLiteral("sqlite_sequence"), action)) {
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            QSqlQuery count = PrepareStatement(*this, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted), action);
            ExecStatement(*this, count, action);
            counts.append({table, count.next() ? count.value(0).toLongLong() : -1});
        }
        return counts;
    }

    // The whole check, not the quick one: the copy is about to replace the register.
    QString IntegrityCheck(const QString& action)
    {
        QSqlQuery check = PrepareStatement(*this, QStringLiteral("PRAGMA integrity_check(20)"), action);
        ExecStatement(*this, check, action);
        QStringList lines;
        while (check.next())
            lines << check.value(0).toString();
        return lines.join(QStringLiteral("; "));
    }

    // A Spanish summary, then SQLite's own words for whoever has to look further.
    QString Reason(const QSqlError& error) const override
    {
        QString detail = error.databaseText().simplified();
        if (detail.isEmpty())
            detail = error.driverText().simplified();
        return QStringLiteral("%1 (detalle de SQLite: %2)").arg(Summary(error), detail);
    }

    QString Summary(const QSqlError& error) const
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
            return FDataKey.IsEmpty()
                       ? QStringLiteral("el archivo está dañado o no es un registro de pacientes")
                       : QStringLiteral("el archivo está dañado (una página cifrada no supera su comprobación "
                                        "de autenticidad); no se muestra nada de ella");
        case SqliteNotADb:
            return FDataKey.IsEmpty()
                       ? QStringLiteral("el archivo está dañado o no es un registro de pacientes (si es un registro "
                                        "cifrado, falta su archivo de clave %1)")
                             .arg(QDir::toNativeSeparators(RegisterKeys::KeyFileFor(FFile)))
                       : QStringLiteral("el archivo está dañado o la clave no es la de este registro (su archivo de "
                                        "clave puede ser de otro registro)");
        case SqliteConstraint:
            return QStringLiteral("los datos no concuerdan con el registro (puede que el paciente se haya borrado)");
        case SqliteNoMem:
            return QStringLiteral("no queda memoria libre");
        default:
            return QStringLiteral("error de la base de datos");
        }
    }

private:
    // Opens the connection; an encrypted register gets its key before its first page is read.
    void OpenDatabase()
    {
        if (!Database().open())
            ThrowRegisterError(*this, Database().lastError(), OpenAction);
        if (!FDataKey.IsEmpty()) {
            auto* driver = static_cast<TSqliteMcDriver*>(Database().driver());
            if (!driver->UseKey(FDataKey.Bytes()))
                ThrowRegisterError(*this, driver->lastError(), OpenAction);
        }
    }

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
    TSecretBytes FDataKey;
    QString FReadOnlyReason;
    std::unique_ptr<TPrivateFolder> FWorkFolder;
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

namespace {

bool Exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// The file starts as every plain SQLite database does; an empty or missing file counts as plain
// (nothing is stored yet). An encrypted one starts with its random salt instead.
bool PlainOrEmpty(const QString& file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return true; // the opening itself says why it cannot read it
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString Shown(const QString& file) { return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()); }

// A conversion killed after the encrypted register took the plain one's place but before its key
// file took its own name: the key is put in place now. One killed earlier left the plain register
// whole, and its pending key belongs to nothing.
void FinishInterruptedConversion(const QString& file)
{
    const QString pending = RegisterKeys::PendingKeyFileFor(file);
    if (!Exists(pending) || Exists(RegisterKeys::KeyFileFor(file)))
        return;
    if (PlainOrEmpty(file)) {
        ::unlink(QFile::encodeName(pending).constData());
        return;
    }
    if (std::rename(QFile::encodeName(pending).constData(),
                    QFile::encodeName(RegisterKeys::KeyFileFor(file)).constData()) != 0)
        ThrowSystemError(OpenAction, errno, QFileInfo(file).absolutePath());
    SyncPath(QFileInfo(file).absolutePath());
}

// The data key for `file` from the user's secret; empty for a plain register. Reads only.
TSecretBytes DataKeyFor(const QString& file, const TRegisterSecret& secret)
{
    const QString keyFile = RegisterKeys::KeyFileFor(file);
    const bool hasKeyFile = Exists(keyFile);
    if (secret.Kind == TRegisterSecret::TKind::None) {
        if (hasKeyFile)
            throw ERegisterPassphraseNeeded(QStringLiteral("El registro %1 está cifrado: escriba su contraseña.")
                                                .arg(Shown(file))
                                                .toStdString());
        return {};
    }
    const bool plain = PlainOrEmpty(file);
    if (!hasKeyFile && plain && QFileInfo(file).isFile() && QFileInfo(file).size() > 0)
        throw ERegisterError(QStringLiteral("No se pudo abrir el registro: %1 no está cifrado (no tiene archivo de "
                                            "clave); se abre sin contraseña. Para cifrarlo, use «Cifrar registro…».")
                                 .arg(Shown(file))
                                 .toStdString());
    if (hasKeyFile && plain && QFileInfo(file).size() > 0)
        throw ERegisterError(QStringLiteral("No se pudo abrir el registro: %1 no está cifrado, aunque tiene al lado el "
                                            "archivo de clave %2; puede que alguien lo haya sustituido por una copia "
                                            "sin cifrar. No se ha abierto ni modificado nada.")
                                 .arg(Shown(file), QDir::toNativeSeparators(keyFile))
                                 .toStdString());
    return RegisterKeys::ReadDataKey(keyFile,
                                     secret.Kind == TRegisterSecret::TKind::Passphrase
                                         ? RegisterKeys::TSecretKind::Passphrase
                                         : RegisterKeys::TSecretKind::RecoveryKey,
                                     secret.Text);
}

[[noreturn]] void RefuseEncryption(const QString& file, const QString& reason)
{
    throw ERegisterError(QStringLiteral("No se pudo cifrar el registro %1: %2. No se ha cambiado nada.")
                             .arg(Shown(file), reason)
                             .toStdString());
}

} // namespace

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqliteCopyWithKey(const QString& file,
                                                                          const TSecretBytes& dataKey)
{
    return std::make_unique<TPatientRegister>(std::make_unique<TSqliteEngine>(file, TSqliteUse::Copy, dataKey));
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqlite(const QString& file)
{
    return OpenSqlite(file, TRegisterSecret());
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqliteCopy(const QString& file)
{
    return OpenSqliteCopy(file, TRegisterSecret());
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqlite(const QString& file, const TRegisterSecret& secret)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (!IsSymbolicLink(absolute) && !TOpenHere::Contains(absolute))
        FinishInterruptedConversion(absolute);
    TSecretBytes key = DataKeyFor(absolute, secret);
    return std::make_unique<TPatientRegister>(
        std::make_unique<TSqliteEngine>(absolute, TSqliteUse::Register, std::move(key)));
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqliteCopy(const QString& file, const TRegisterSecret& secret)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    TSecretBytes key = DataKeyFor(absolute, secret);
    return std::make_unique<TPatientRegister>(
        std::make_unique<TSqliteEngine>(absolute, TSqliteUse::Copy, std::move(key)));
}

bool TPatientRegister::SqliteIsEncrypted(const QString& file)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    return Exists(RegisterKeys::KeyFileFor(absolute)) || Exists(RegisterKeys::PendingKeyFileFor(absolute)) ||
           !PlainOrEmpty(absolute);
}

std::unique_ptr<TPatientRegister> TPatientRegister::CreateEncryptedSqlite(const QString& file,
                                                                          const QString& passphrase,
                                                                          QString& recoveryKey)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString keyFile = RegisterKeys::KeyFileFor(absolute);
    if (const QString problem = RegisterKeys::PassphraseProblem(passphrase); !problem.isEmpty())
        throw ERegisterError(problem.toStdString());
    if (IsSymbolicLink(absolute) || (QFileInfo(absolute).exists() && QFileInfo(absolute).size() > 0) ||
        Exists(keyFile))
        throw ERegisterError(QStringLiteral("No se pudo crear el registro cifrado: ya hay un registro en %1; ábralo, "
                                            "o cífrelo con «Cifrar registro…» si no está cifrado.")
                                 .arg(Shown(absolute))
                                 .toStdString());
    CreatePrivateFolders(QFileInfo(absolute).path(), QStringLiteral("crear el registro cifrado"));
    const TSecretBytes dataKey = RegisterKeys::NewDataKey();
    const QString recovery = RegisterKeys::NewRecoveryKey();
    RegisterKeys::WriteKeyFile(keyFile, dataKey, passphrase, recovery);
    std::unique_ptr<TPatientRegister> created;
    try {
        created = std::make_unique<TPatientRegister>(
            std::make_unique<TSqliteEngine>(absolute, TSqliteUse::Register, dataKey));
    } catch (...) {
        ::unlink(QFile::encodeName(keyFile).constData());
        throw;
    }
    recoveryKey = recovery;
    return created;
}

void TPatientRegister::ChangeSqlitePassphrase(const QString& file, const TRegisterSecret& current,
                                              const QString& newPassphrase)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (current.Kind == TRegisterSecret::TKind::None)
        throw ERegisterPassphraseNeeded(QStringLiteral("Para cambiar la contraseña del registro hace falta la "
                                                       "actual o la clave de recuperación.")
                                            .toStdString());
    if (!Exists(RegisterKeys::KeyFileFor(absolute)))
        throw ERegisterError(QStringLiteral("No se pudo cambiar la contraseña: el registro %1 no está cifrado.")
                                 .arg(Shown(absolute))
                                 .toStdString());
    RegisterKeys::ChangePassphrase(RegisterKeys::KeyFileFor(absolute),
                                   current.Kind == TRegisterSecret::TKind::Passphrase
                                       ? RegisterKeys::TSecretKind::Passphrase
                                       : RegisterKeys::TSecretKind::RecoveryKey,
                                   current.Text, newPassphrase);
}

QString TPatientRegister::EncryptSqlite(const QString& file, const QString& passphrase)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString action = QStringLiteral("cifrar el registro");
    const QString folder = QFileInfo(absolute).absolutePath();
    if (const QString problem = RegisterKeys::PassphraseProblem(passphrase); !problem.isEmpty())
        RefuseEncryption(absolute, problem.chopped(1).toLower());
    if (IsSymbolicLink(absolute))
        RefuseEncryption(absolute, QStringLiteral("es un enlace simbólico"));
    if (!QFileInfo(absolute).isFile())
        RefuseEncryption(absolute, QStringLiteral("no existe"));
    if (Exists(RegisterKeys::KeyFileFor(absolute)) || !PlainOrEmpty(absolute))
        RefuseEncryption(absolute, QStringLiteral("ya está cifrado"));
    if (TOpenHere::Contains(absolute))
        RefuseEncryption(absolute, QStringLiteral("está abierto en este programa; ciérrelo antes"));
    if (LockedByAnotherProgram(absolute))
        RefuseEncryption(absolute, QStringLiteral("otro programa lo está usando; ciérrelo antes"));
    // A pending key of a conversion that never finished belongs to nothing.
    ::unlink(QFile::encodeName(RegisterKeys::PendingKeyFileFor(absolute)).constData());

    // Opened as usual first: only a register of this program, its own log replayed, brought up
    // to date, is converted.
    OpenSqlite(absolute).reset();

    const TSecretBytes dataKey = RegisterKeys::NewDataKey();
    const QString recovery = RegisterKeys::NewRecoveryKey();
    QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(absolute).fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        ThrowSystemError(action, errno, folder);
    ::close(fd);
    const QString encrypted = QFile::decodeName(temporary);
    struct TRemoveUnlessKept {
        QByteArray Name;
        bool Kept = false;
        ~TRemoveUnlessKept()
        {
            if (!Kept)
                for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                    ::unlink((Name + suffix).constData());
        }
    } guard{temporary};

    QList<std::pair<QString, qlonglong>> plainCounts;
    {
        TSqliteEngine plain(absolute, TSqliteUse::Register);
        plainCounts = plain.RowCounts(action);
        plain.EncryptedCopy(encrypted, dataKey, action);
    }
    {
        TSqliteEngine copy(encrypted, TSqliteUse::Copy, dataKey);
        const QString check = copy.IntegrityCheck(action);
        if (check != QLatin1String("ok"))
            RefuseEncryption(absolute, QStringLiteral("la copia cifrada no superó la comprobación (%1)").arg(check.left(200)));
        const auto counts = copy.RowCounts(action);
        if (counts != plainCounts)
            RefuseEncryption(absolute, QStringLiteral("la copia cifrada no tiene las mismas filas que el registro"));
    }

    // The order keeps one whole register at every instant: the pending key, then the encrypted
    // register over the plain one (a rename), then the key under its own name. A kill before the
    // rename leaves the plain register; one after it, the encrypted one, whose key the next
    // opening puts in place (FinishInterruptedConversion).
    // Claimed while the files move: nobody can begin to use the plain register meanwhile.
    const TDatabaseClaim claim(absolute);
    if (claim.InUse())
        RefuseEncryption(absolute, QStringLiteral("otro programa empezó a usarlo, o conserva un diario de cambios; "
                                                  "ciérrelo antes"));
    const QString pending = RegisterKeys::PendingKeyFileFor(absolute);
    RegisterKeys::WriteKeyFile(pending, dataKey, passphrase, recovery);
    if (std::rename(temporary.constData(), QFile::encodeName(absolute).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(pending).constData());
        ThrowSystemError(action, error, folder);
    }
    guard.Kept = true;
    SyncPath(folder);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::unlink(QFile::encodeName(absolute + QLatin1String(suffix)).constData());
    if (std::rename(QFile::encodeName(pending).constData(),
                    QFile::encodeName(RegisterKeys::KeyFileFor(absolute)).constData()) != 0)
        ThrowSystemError(action, errno, folder);
    SyncPath(folder);
    return recovery;
}
