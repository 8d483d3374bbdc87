/*
 * Wraps the POSIX calls that create, restrict, replace and remove the register's files, and turns
 * their errno values into ERegisterError through ThrowSystemError. CreatePrivateFolders,
 * CreatePrivateFile and ReplaceFileWith finish by calling SyncPath on the parent folder, so that a
 * new name reaches the disk as well as the content. TPrivateFolder builds on these helpers and
 * puts the process id into its folder's name, which RemoveLeftoverPrivateFolders later reads to
 * tell whether the owner still runs.
 */
#include "private_files.h"

#include "register_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <mutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    case EFBIG:
        return QStringLiteral("el disco está lleno o no admite un archivo tan grande");
    case ENOENT:
        return QStringLiteral("la carpeta %1 no existe").arg(QDir::toNativeSeparators(path));
    case ENOTDIR:
        return QStringLiteral("%1 no es una carpeta").arg(QDir::toNativeSeparators(path));
    case ELOOP:
        return QStringLiteral("%1 es un enlace simbólico").arg(QDir::toNativeSeparators(path));
    default:
        return QStringLiteral("error del sistema %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

void ThrowSystemError(const QString& action, int error, const QString& path)
{
    throw ERegisterError(QStringLiteral("No se pudo %1: %2.").arg(action, SystemReason(error, path)).toStdString());
}

void SyncPath(const QString& path)
{
    // Read-only is enough for fsync and is the only way to open a folder, whose sync makes the
    // names in it durable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool IsSymbolicLink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool CanWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void CreatePrivateFolders(const QString& folder, const QString& action)
{
    // Climbs from the folder to the nearest existing ancestor, prepending, so parents come first:
    // for /a/b/c with only /a present the list is /a/b, /a/b/c.
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.prepend(path);
        // The topmost path is its own parent; without this stop the climb would never end if it
        // did not exist.
        if (path == QFileInfo(path).path())
            break;
    }
    for (const QString& path : missing) {
        const QByteArray name = QFile::encodeName(path);
        // The umask can take bits away from mkdir's mode, so chmod sets them again. EEXIST means
        // somebody else made the folder since the climb; it is accepted and its mode left alone.
        if (::mkdir(name.constData(), 0700) == 0) {
            ::chmod(name.constData(), 0700);
            SyncPath(QFileInfo(path).path());
        } else if (errno != EEXIST) {
            ThrowSystemError(action, errno, QFileInfo(path).path());
        }
    }
}

void CreatePrivateFile(const QString& file, const QString& action)
{
    const QByteArray name = QFile::encodeName(file);
    // O_EXCL makes an existing name fail with EEXIST, even a dangling link, so whatever is already
    // there is neither opened nor changed.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        ThrowSystemError(action, errno, QFileInfo(file).path());
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    // The new name must outlive a crash as much as the first visit saved in it.
    SyncPath(QFileInfo(file).path());
}

void RestrictMode(const QString& path, unsigned mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
        return;
    // The mask drops the file type bits before comparing: 0100644 becomes 0644.
    if ((info.st_mode & 07777) != mode)
        ::chmod(name.constData(), mode);
}

void ReplaceFileWith(const QString& file, const QByteArray& bytes, const QString& action)
{
    const QFileInfo target(file);
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    QByteArray temporary =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // mkstemp makes it 0600 whatever the umask: health data, readable by the owner only.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        ThrowSystemError(action, errno, target.absolutePath());
    int failure = 0;
    // One write may take only part of the bytes: of 10000, if 4096 go out, the next call offers
    // the remaining 5904. EINTR leaves both variables as they were and so retries.
    for (qsizetype done = 0; done < bytes.size() && failure == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            failure = errno;
        else if (n > 0)
            done += n;
    }
    // The content must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file. The first failure is the one kept for the message.
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && std::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        ThrowSystemError(action, failure, target.absolutePath());
    }
    SyncPath(target.absolutePath());
}

TPathKind KindOfPath(const QString& path)
{
    struct stat info {};
    TPathKind kind;
    // Any lstat failure, not just a missing path, is reported as Exists false.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return kind;
    kind.Exists = true;
    kind.Regular = S_ISREG(info.st_mode);
    kind.Size = qint64(info.st_size);
    kind.OwnerMayWrite = (info.st_mode & S_IWUSR) != 0;
    kind.OwnedByUser = info.st_uid == ::geteuid();
    return kind;
}

QString PrivateFoldersRoot()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/Orvanta/copias-privadas");
}

void RemoveLeftoverPrivateFolders()
{
    const QDir root(PrivateFoldersRoot());
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        bool ok = false;
        // The process id is the part before the first hyphen: 4242 in "4242-aB3xYz". A name that
        // does not start with a number is removed like a dead process's folder.
        const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        // A process that still runs (or that we may not signal) keeps its folder.
        if (ok && pid > 0 && (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        QDir(root.filePath(name)).removeRecursively();
    }
}

TPrivateFolder::TPrivateFolder(const QString& action)
{
    static std::once_flag leftovers;
    std::call_once(leftovers, RemoveLeftoverPrivateFolders);
    const QString root = PrivateFoldersRoot();
    CreatePrivateFolders(root, action);
    // The root may already have existed with a wider mode, which CreatePrivateFolders does not
    // touch.
    RestrictMode(root, 0700);
    QByteArray name = QFile::encodeName(root + QStringLiteral("/%1-XXXXXX").arg(::getpid()));
    // mkdtemp makes it 0700 whatever the umask.
    if (::mkdtemp(name.data()) == nullptr)
        ThrowSystemError(action, errno, root);
    // mkdtemp has replaced the X's in the buffer, so the real path is known only now.
    FPath = QFile::decodeName(name);
}

TPrivateFolder::~TPrivateFolder()
{
    QDir(FPath).removeRecursively();
}
