/*
 * Loops between the save dialog and the checks on its answer until a path is settled. Each answer
 * is tested against registers first and for an existing file second, so a refused path never
 * reaches the question about replacing. The boxes shown here go through Dialogs(), so replaced
 * members answer them too.
 */
#include "file_to_write.h"

#include "database_in_use.h"
#include "dialogs.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString RegisterPathRefusal(const QString& path, const TIsRegisterFile& isRegisterFile)
{
    // An empty `isRegisterFile` skips this check; the one for a register in use still applies.
    if (isRegisterFile && isRegisterFile(path))
        return u"Ese archivo es el propio registro de pacientes y se perdería. Elija otro nombre."_s;
    // A folder is no register; its save fails on its own with the reason.
    if (!QFileInfo(path).isDir() && TDatabaseClaim(path).InUse())
        return u"Ese archivo es un registro en uso (otro programa lo tiene abierto, o no se cerró bien y conserva "
               u"su diario) y se perdería. Elija otro nombre."_s;
    return {};
}

std::optional<QString> ChooseFileToWrite(QWidget* parent, const QString& fileName, const QString& defaultSuffix,
                                         const TIsRegisterFile& isRegisterFile)
{
    QString proposed = fileName;
    for (;;) {
        const std::optional<QString> chosen = Dialogs().GetSaveFileName(parent, proposed, defaultSuffix);
        if (!chosen)
            return std::nullopt;
        if (const QString refusal = RegisterPathRefusal(*chosen, isRegisterFile); !refusal.isEmpty()) {
            Dialogs().ShowMessage(parent, refusal);
            return std::nullopt;
        }
        const QFileInfo file(*chosen);
        // A folder of that name is not replaced: the write says so.
        if (!file.exists() || file.isDir() ||
            Dialogs().Ask(parent, u"Ya existe un archivo llamado «%1» en la carpeta «%2».\n¿Desea reemplazarlo?"_s.arg(
                                      file.fileName(), QDir::toNativeSeparators(file.absolutePath()))))
            return chosen;
        // The whole path is proposed, not just the name, so the folder chosen is kept as well.
        proposed = *chosen;
    }
}
