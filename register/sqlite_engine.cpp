// The register in an SQLite file: write-ahead log, full sync on every commit, foreign keys on,
// the schema version in PRAGMA user_version, the file and its folder readable by the owner only.
#include "register_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString OpenAction = QStringLiteral("abrir el registro");

// SQLite's primary result codes, as Qt's driver reports them (possibly extended).
enum : int {
    SqlitePerm = 3, SqliteBusy = 5, SqliteLocked = 6, SqliteNoMem = 7, SqliteReadOnly = 8,
    SqliteIoErr = 10, SqliteCorrupt = 11, SqliteFull = 13, SqliteCantOpen = 14,
    SqliteConstraint = 19, SqliteAuth = 23, SqliteNotADb = 26,
};

// Why a file operation failed, as a Spanish phrase.
QString SystemReason(int error, const QString& path)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para escribir en %1").arg(QDir::toNativeSeparators(path));
    case EROFS:
        return QStringLiteral("%1 está en un disco de solo lectura").arg(QDir::toNativeSeparators(path));
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("el disco está lleno");
    case ENOENT:
        return QStringLiteral("la carpeta %1 no existe").arg(QDir::toNativeSeparators(path));
    case ENOTDIR:
        return QStringLiteral("%1 no es una carpeta").arg(QDir::toNativeSeparators(path));
    default:
        return QStringLiteral("error del sistema %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

[[noreturn]] void ThrowSystemError(const QString& action, int error, const QString& path)
{
    throw ERegisterError(QStringLiteral("No se pudo %1: %2.").arg(action, SystemReason(error, path)).toStdString());
}

// Flushes a file or folder to the disk; failures show up at the next write anyway.
void SyncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Creates the missing folders of `folder`, each readable by the owner only whatever the umask.
void CreatePrivateFolders(const QString& folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.prepend(path);
        if (path == QFileInfo(path).path())
            break;
    }
    for (const QString& path : missing) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) == 0) {
            ::chmod(name.constData(), 0700);
            SyncPath(QFileInfo(path).path());
        } else if (errno != EEXIST) {
            ThrowSystemError(OpenAction, errno, QFileInfo(path).path());
        }
    }
}

// An empty file is an empty SQLite database; creating it here gives it mode 0600 whatever the
// umask, and SQLite gives its -wal and -shm files the database file's mode.
void CreatePrivateFile(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        ThrowSystemError(OpenAction, errno, QFileInfo(file).path());
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    // The new name must outlive a crash as much as the first visit saved in it.
    SyncPath(QFileInfo(file).path());
}

class TSqliteEngine final : public TRegisterEngine {
public:
    explicit TSqliteEngine(const QString& file)
        : TRegisterEngine(QStringLiteral("QSQLITE")), FFile(QFileInfo(file).absoluteFilePath())
    {
        CreatePrivateFolders(QFileInfo(FFile).path());
        CreatePrivateFile(FFile);
        Database().setDatabaseName(FFile);
        if (!Database().open())
            ThrowRegisterError(*this, Database().lastError(), OpenAction);
        SetBusyTimeout(std::chrono::seconds(5));
    }

    QString Description() const override
    {
        const QFileInfo info(FFile);
        return QStringLiteral("%1 en %2").arg(info.fileName(), QDir::toNativeSeparators(info.path()));
    }

    void StartUsing() override
    {
        ExecFixed(*this, QStringLiteral("PRAGMA journal_mode = WAL"), OpenAction);
        ExecFixed(*this, QStringLiteral("PRAGMA synchronous = FULL"), OpenAction);
        ExecFixed(*this, QStringLiteral("PRAGMA foreign_keys = ON"), OpenAction);
    }

    QString KeyColumn() const override { return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"); }

    int SchemaVersion() override
    {
        QSqlQuery query = PrepareStatement(*this, QStringLiteral("PRAGMA user_version"), OpenAction);
        ExecStatement(*this, query, OpenAction);
        return query.next() ? query.value(0).toInt() : 0;
    }

    void SetSchemaVersion(int version) override
    {
        ExecFixed(*this, QStringLiteral("PRAGMA user_version = %1").arg(version), OpenAction);
    }

    void BeginWrite(const QString& action) override
    {
        ExecFixed(*this, QStringLiteral("BEGIN IMMEDIATE"), action);
    }

    void SetBusyTimeout(std::chrono::milliseconds wait) override
    {
        ExecFixed(*this, QStringLiteral("PRAGMA busy_timeout = %1").arg(wait.count()), OpenAction);
    }

    // VACUUM INTO writes a consistent snapshot while other connections keep working. It goes to
    // a private temporary file beside the target, which replaces the target only when complete.
    void Backup(const QString& file) override
    {
        const QString action = QStringLiteral("hacer la copia de seguridad");
        const QFileInfo target(file);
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
        if (std::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
            ThrowSystemError(action, errno, target.absolutePath());
        guard.Kept = true;
        SyncPath(target.absolutePath());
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
    QString FFile;
};

} // namespace

QString TPatientRegister::DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/registro.sqlite");
}

std::unique_ptr<TPatientRegister> TPatientRegister::OpenSqlite(const QString& file)
{
    return std::make_unique<TPatientRegister>(std::make_unique<TSqliteEngine>(file));
}
