#include "register_passphrase.h"

#include "dialogs.h"
#include "register_key_file.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

std::unique_ptr<TPatientRegister> OpenSqliteAskingPassphrase(const QString& file, QWidget* parent)
{
    // Only a register with its key file beside it is asked about; any other file opens (or is
    // refused) as before, a lost key file named in the refusal.
    if (!QFileInfo::exists(RegisterKeys::KeyFileFor(file)) && !QFileInfo::exists(RegisterKeys::PendingKeyFileFor(file)))
        return TPatientRegister::OpenSqlite(file);
    for (;;) {
        const std::optional<QString> typed = Dialogs().GetPassword(parent, u"Contraseña del registro"_s);
        if (!typed)
            throw ERegisterError("No se abrió el registro: está cifrado y no se escribió su contraseña.");
        try {
            return TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(*typed));
        } catch (const ERegisterWrongSecret& error) {
            Dialogs().ShowError(parent, QString::fromUtf8(error.what()));
        }
    }
}
