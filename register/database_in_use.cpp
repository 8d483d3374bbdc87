#include "database_in_use.h"

#include <QFile>
#include <QFileInfo>

#include <QHash>

#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SQLite's lock bytes on Unix: the pending byte at 1 GiB, then the reserved byte, then the range
// that readers share (os_unix.c). A reader holds a read lock on that range for as long as it reads;
// in write-ahead-log mode every open connection holds one.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;

bool Lock(int fd, short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

bool LockedByOther(int fd, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

std::mutex OpenHereMutex;
QHash<QString, int>& OpenHereCounts()
{
    static QHash<QString, int> counts;
    return counts;
}

// The same file by whatever path it was named.
QString FileKey(const QString& file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(file).absoluteFilePath() : canonical;
}

} // namespace

TOpenHere::TOpenHere(const QString& file) : FKey(FileKey(file))
{
    const std::lock_guard lock(OpenHereMutex);
    ++OpenHereCounts()[FKey];
}

TOpenHere::~TOpenHere()
{
    const std::lock_guard lock(OpenHereMutex);
    if (--OpenHereCounts()[FKey] <= 0)
        OpenHereCounts().remove(FKey);
}

bool TOpenHere::Contains(const QString& file)
{
    const std::lock_guard lock(OpenHereMutex);
    return OpenHereCounts().contains(FileKey(file));
}

bool HasDatabaseLog(const QString& file)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(file + QLatin1String(suffix)) || QFileInfo(file + QLatin1String(suffix)).isSymLink())
            return true;
    return false;
}

bool LockedByAnotherProgram(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool locked = LockedByOther(fd, PendingByte, SharedFirst + SharedSize - PendingByte);
    ::close(fd);
    return locked;
}

TDatabaseClaim::TDatabaseClaim(const QString& file)
{
    FInUse = HasDatabaseLog(file);
    const QByteArray name = QFile::encodeName(file);
    FDescriptor = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (FDescriptor < 0) {
        // One we may not write we can still ask about its locks.
        const int readOnly = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (readOnly >= 0) {
            FInUse = FInUse || LockedByOther(readOnly, PendingByte, SharedFirst + SharedSize - PendingByte);
            ::close(readOnly);
        }
        return;
    }
    // The pending byte first, as SQLite's own writer does, then every reader's share.
    if (!Lock(FDescriptor, F_WRLCK, PendingByte, 1) || !Lock(FDescriptor, F_WRLCK, SharedFirst, SharedSize) ||
        !Lock(FDescriptor, F_WRLCK, PendingByte + 1, 1))
        FInUse = true;
}

TDatabaseClaim::~TDatabaseClaim()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}
