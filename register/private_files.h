// The register's files on the operating system: made and kept readable by their owner only, never
// reached through a symbolic link, written whole to a temporary file that replaces the target only
// once synced, and the system's failures told in Spanish. Every file-system call of the register
// (modes, links, sync, rename) is here, so another system changes only this unit and
// database_in_use.cpp.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Why a file operation failed (an errno value), as a Spanish phrase.
QString SystemReason(int error, const QString& path);
// ERegisterError "No se pudo <action>: <reason>."
[[noreturn]] void ThrowSystemError(const QString& action, int error, const QString& path);

// Flushes a file or folder to the disk; failures show up at the next write anyway.
void SyncPath(const QString& path);

// Whether `path` itself is a symbolic link (not followed).
bool IsSymbolicLink(const QString& path);
// Whether the current user may write `path` (a file, or a folder to create files in).
bool CanWrite(const QString& path);

// Creates the missing folders of `folder`, each readable by the owner only whatever the umask.
void CreatePrivateFolders(const QString& folder, const QString& action);
// Creates `file` empty with mode 0600 when it does not exist; never follows a link.
void CreatePrivateFile(const QString& file, const QString& action);
// Gives `path` this mode when it belongs to the current user and is no link; others' files are
// left as they are (they show up as not writable instead).
void RestrictMode(const QString& path, unsigned mode);

// Writes `bytes` to a private temporary file in `file`'s folder, syncs it and renames it over
// `file`, so a failure (a full disk) leaves any earlier file whole.
void ReplaceFileWith(const QString& file, const QByteArray& bytes, const QString& action);

// What is at `path`, links not followed: nothing, a regular file of `Size` bytes, or anything else
// (a folder, a device, a pipe, a socket, a link).
struct TPathKind {
    bool Exists = false;
    bool Regular = false;
    qint64 Size = 0;
    bool OwnerMayWrite = false;  // the owner's write bit is set
    bool OwnedByUser = false;    // it belongs to the current user
};
TPathKind KindOfPath(const QString& path);

// A private folder of the program's own for a copy it works on (an older backup brought up to
// date, a register replayed with its log): made 0700 in the user's cache folder
// (<cache>/Orvanta/copias-privadas/<process>-XXXXXX) and removed with everything in it when the
// object goes. Folders a process that no longer runs left behind (killed, crashed) are removed
// the first time one is made in a process, or by RemoveLeftoverPrivateFolders.
class TPrivateFolder {
public:
    explicit TPrivateFolder(const QString& action);
    ~TPrivateFolder();
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    QString Path() const { return FPath; }
    QString FilePath(const QString& name) const { return FPath + QLatin1Char('/') + name; }

private:
    QString FPath;
};
// Where the private folders are made.
QString PrivateFoldersRoot();
// Removes the private folders left by processes that no longer run.
void RemoveLeftoverPrivateFolders();
