// "Restaurar copia…": a backup put in place of the usual register without anyone copying files by
// hand, which would leave the old register's log beside the backup to be replayed into it.
#include "PatientRegister.h"

#include "database_in_use.h"
#include "private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

const QString Action = QStringLiteral("restaurar la copia");

[[noreturn]] void Refuse(const QString& reason)
{
    throw ERegisterError(QStringLiteral("No se pudo %1: %2. No se ha cambiado nada.").arg(Action, reason).toStdString());
}

QByteArray Name(const QString& path)
{
    return QFile::encodeName(path);
}

bool Exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

QString TPatientRegister::RestoreBackup(const QString& backup, const QString& file)
{
    const QString target = QFileInfo(file).absoluteFilePath();
    const QString source = QFileInfo(backup).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(target);
    if (source == target || (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() ==
                                                              QFileInfo(target).canonicalFilePath()))
        Refuse(QStringLiteral("la copia elegida es el propio registro"));
    if (IsSymbolicLink(target))
        Refuse(QStringLiteral("%1 es un enlace simbólico").arg(shown));
    if (TOpenHere::Contains(target))
        Refuse(QStringLiteral("el registro está abierto en este programa; ciérrelo antes"));
    if (LockedByAnotherProgram(target))
        Refuse(QStringLiteral("otro programa está usando %1; ciérrelo antes").arg(shown));
    std::unique_ptr<TPatientRegister> copy;
    try {
        copy = OpenSqliteCopy(source);
    } catch (const ERegisterError& error) {
        QString why = QString::fromUtf8(error.what());
        while (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        Refuse(QStringLiteral("la copia elegida no se puede usar (%1)").arg(why));
    }

    CreatePrivateFolders(QFileInfo(target).path(), Action);
    const QString folder = QFileInfo(target).absolutePath();
    QByteArray temporary = Name(folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        ThrowSystemError(Action, errno, folder);
    ::close(fd);
    struct TRemoveUnlessKept {
        const char* Name;
        bool Kept = false;
        ~TRemoveUnlessKept() { if (!Kept) ::unlink(Name); }
    } guard{temporary.constData()};
    // The copy's consistent whole, its own log included, written and synced before anything moves.
    copy->Backup(QFile::decodeName(temporary));

    // Claimed while the files move: no SQLite program can begin to use the old file meanwhile.
    const TDatabaseClaim claim(target);
    if (LockedByAnotherProgram(target))
        Refuse(QStringLiteral("otro programa empezó a usar %1; ciérrelo antes").arg(shown));
    QString kept;
    if (Exists(target)) {
        kept = target + QStringLiteral(".antes-de-restaurar-") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (::link(Name(target).constData(), Name(kept).constData()) != 0)
            ThrowSystemError(Action, errno, folder);
        for (const char* suffix : {"-wal", "-journal"})
            if (Exists(target + QLatin1String(suffix)) &&
                std::rename(Name(target + QLatin1String(suffix)).constData(),
                            Name(kept + QLatin1String(suffix)).constData()) != 0)
                ThrowSystemError(Action, errno, folder);
        // The shared memory holds no data, only an index of the log just moved away.
        ::unlink(Name(target + QStringLiteral("-shm")).constData());
    }
    if (std::rename(temporary.constData(), Name(target).constData()) != 0)
        ThrowSystemError(Action, errno, folder);
    guard.Kept = true;
    SyncPath(folder);
    return kept;
}

void TPatientRegister::RemoveLeftoverPrivateCopies()
{
    RemoveLeftoverPrivateFolders();
}
