#include "register_session.h"

#include "application.h"
#include "dialogs.h"
#include "register_passphrase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The path of a file as the file system resolves it, links followed, also for a file not yet made.
QString ResolvedPath(const QString& file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

// Whether `file` is the database `own` or a file SQLite keeps beside it ("-wal", "-journal").
bool IsDatabaseOrBeside(const QString& own, const QString& file)
{
    if (own.isEmpty())
        return false;
    const QString database = ResolvedPath(own);
    const QString target = ResolvedPath(file);
    return target == database || target.startsWith(database + u'-');
}

} // namespace

TRegisterSession::TOpener TRegisterSession::SqliteOpener(const QString& file)
{
    return [file] { return OpenSqliteAskingPassphrase(file); };
}

TRegisterSession::TRegisterSession(QObject* parent)
    : QObject(parent), FUsualOpener(SqliteOpener(TPatientRegister::DefaultFile())),
      FUsualFile(TPatientRegister::DefaultFile()), FOpener(FUsualOpener), FFile(FUsualFile)
{
}

TRegisterSession::~TRegisterSession() = default;

TPatientRegister& TRegisterSession::Register()
{
    if (FRegister)
        return *FRegister;
    try {
        FRegister = FOpener();
    } catch (const ERegisterDamaged& damaged) {
        emit Damaged(QString::fromUtf8(damaged.what()));
        if (!FUsual || FUsualFile.isEmpty() || damaged.Backup.isEmpty())
            throw;
        if (!OfferRestore(QString::fromUtf8(damaged.what()), damaged.Backup))
            throw ERegisterError("No se pudo abrir el registro: está dañado y no se ha restaurado ninguna copia.");
        // The windows may have opened the restored register already, told it was replaced.
        if (!FRegister)
            FRegister = FOpener();
    }
    const int opened = ++FOpened;
    FRegister->WhenChecked(this, [this, opened](const QString& failure, const QString& backup) {
        if (opened == FOpened && !failure.isEmpty())
            RunGuarded([&] {
                OnChecked(failure, backup);
                return true;
            });
    });
    return *FRegister;
}

void TRegisterSession::OnChecked(const QString& failure, const QString& backup)
{
    emit Damaged(failure);
    if (FUsual && !FUsualFile.isEmpty() && !backup.isEmpty())
        OfferRestore(failure, backup);
    else
        Dialogs().ShowError(QApplication::activeWindow(), failure);
}

bool TRegisterSession::OfferRestore(const QString& failure, const QString& backup)
{
    QWidget* parent = QApplication::activeWindow();
    if (Dialogs().AskChoice(parent, failure, {u"&Restaurar copia…"_s, u"Cancelar"_s}, 1) != 0)
        return false;
    // Closed first: the register layer restores only a register nobody has open.
    FRegister.reset();
    ++FOpened;
    const QString kept = TPatientRegister::RestoreBackup(backup, FUsualFile);
    Install(FUsualOpener, FUsualFile, true, nullptr);
    Dialogs().ShowMessage(parent, u"Se ha puesto la copia %1 en lugar del registro. El registro dañado se ha "
                                  u"guardado aparte como %2."_s.arg(QDir::toNativeSeparators(backup),
                                                                   QDir::toNativeSeparators(kept)));
    return true;
}

void TRegisterSession::Close()
{
    FRegister.reset();
}

void TRegisterSession::SetUsual(TOpener opener, const QString& sqliteFile)
{
    FUsualOpener = std::move(opener);
    FUsualFile = sqliteFile;
    OpenUsual();
}

void TRegisterSession::OpenUsual()
{
    Install(FUsualOpener, FUsualFile, true, nullptr);
}

void TRegisterSession::OpenSqliteFile(const QString& file)
{
    // Looking at the register in use from a second connection of this program would disturb the
    // locks SQLite keeps on it.
    if (IsOpen() && IsRegisterFile(file))
        throw ERegisterError("No se pudo abrir la copia: ese archivo es el registro que está en uso.");
    std::unique_ptr<TPatientRegister> opened = TPatientRegister::OpenSqliteCopy(file);
    Install([file] { return TPatientRegister::OpenSqliteCopy(file); }, file, false, std::move(opened));
}

bool TRegisterSession::IsRegisterFile(const QString& file) const
{
    return IsDatabaseOrBeside(FFile, file);
}

bool TRegisterSession::IsProgramRegisterFile(const QString& file) const
{
    return IsDatabaseOrBeside(FFile, file) || IsDatabaseOrBeside(FUsualFile, file);
}

void TRegisterSession::Install(TOpener opener, const QString& file, bool usual,
                               std::unique_ptr<TPatientRegister> opened)
{
    // The old connection closes before anything shown from it is read again from the new one.
    FRegister.reset();
    FRegister = std::move(opened);
    FOpener = std::move(opener);
    FFile = file;
    FUsual = usual;
    emit Replaced();
}
