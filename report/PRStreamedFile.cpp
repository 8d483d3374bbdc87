#include "PRStreamedFile.h"

#include "PRErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

std::unique_ptr<TPRStreamedFile> TPRStreamedFile::Create(const std::string& ATarget, bool APrivate)
{
    if (ATarget.empty())
        return nullptr;
    const QFileInfo target(QString::fromStdString(ATarget));
    if (target.isDir())
        return nullptr;
    // Hidden and named after the target, as a save file is; readable by its owner only while the
    // patient's report is being written.
    auto file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                                 QStringLiteral(".XXXXXX"));
    if (!file->open())
        return nullptr;
    return std::unique_ptr<TPRStreamedFile>(new TPRStreamedFile(ATarget, std::move(file), APrivate));
}

TPRStreamedFile::TPRStreamedFile(std::string ATarget, std::unique_ptr<QTemporaryFile> AFile, bool APrivate)
    : FTarget(std::move(ATarget)), FFile(std::move(AFile)), FPrivate(APrivate)
{
}

void TPRStreamedFile::Fail(const std::string& ATarget, const QFileDevice& AFile) const
{
    throw EWriteError("Unable to write file \"" + ATarget + "\": " + AFile.errorString().toStdString(), AFile.error());
}

void TPRStreamedFile::Write(std::string_view bytes)
{
    const char* data = bytes.data();
    auto left = static_cast<qint64>(bytes.size());
    // The file system may take part of a write before it fails; the rest is written again, so
    // that the failure comes with its reason rather than as a short count.
    while (left > 0) {
        const qint64 written = FFile->write(data, left);
        if (written <= 0)
            Fail(FTarget, *FFile);
        data += written;
        left -= written;
    }
}

void TPRStreamedFile::Flush()
{
    if (!FFile->flush())
        Fail(FTarget, *FFile);
    // On the disk before it replaces anything: a crash leaves the earlier file, never half of
    // the new one.
    if (::fsync(FFile->handle()) != 0)
        throw EWriteError("Unable to write file \"" + FTarget + "\": " + std::generic_category().message(errno),
                          QFileDevice::WriteError);
}

void TPRStreamedFile::PutInPlace(const std::string& ATarget)
{
    if (ATarget.empty())
        throw EFCreateError("Unable to create file \"\": No file name specified", QFileDevice::OpenError);
    const QString target = QString::fromStdString(ATarget);
    const QFileInfo existing(target);
    if (existing.isDir())
        throw EFCreateError("Unable to create file \"" + ATarget + "\": Is a directory", QFileDevice::OpenError);
    // A private file is its owner's alone. Otherwise a new file gets what a whole save gives it:
    // read and write for all, less the user's umask (which may well be 077).
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (FPrivate) {
        FFile->setPermissions(ownerOnly);
    } else if (existing.exists()) {
        FFile->setPermissions(existing.permissions());
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        std::filesystem::permissions(FFile->fileName().toStdString(),
                                     static_cast<std::filesystem::perms>(0666 & ~mask));
    }
    std::error_code renamed;
    std::filesystem::rename(FFile->fileName().toStdString(), ATarget, renamed);
    if (!renamed) {
        FFile->setAutoRemove(false);
        FFile.reset();
        SyncFolder(existing.absolutePath());
        return;
    }

    // Another folder (the name was changed after printing began), or one where the temporary
    // file cannot be renamed: the bytes are copied through a save file there.
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        throw EFCreateError("Unable to create file \"" + ATarget + "\": " + copy.errorString().toStdString(), copy.error());
    if (FPrivate)
        copy.setPermissions(ownerOnly);
    if (!FFile->seek(0))
        Fail(ATarget, *FFile);
    QByteArray chunk;
    while (!(chunk = FFile->read(1 << 20)).isEmpty())
        if (copy.write(chunk) != chunk.size())
            Fail(ATarget, copy);
    if (!copy.commit())
        Fail(ATarget, copy);
    FFile.reset();
    SyncFolder(existing.absolutePath());
}

void TPRStreamedFile::SyncFolder(const QString& AFolder)
{
    // The rename is an entry of the folder: until the folder is on the disk too, a crash may
    // bring back the earlier file or none. Where the folder cannot be opened for that (some
    // network file systems), the file is in place all the same, as a whole save leaves it.
    const int folder = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}
