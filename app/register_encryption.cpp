/*
 * Encrypts the usual SQLite register and changes the passphrase of an encrypted one, leaving the
 * work on the file to TPatientRegister. Both commands look at the session's file first, then ask
 * their questions, and change the register only once the last of them is answered, so giving up
 * leaves it as it was. Errors of the register layer are not caught here and reach the caller.
 */
#include "register_encryption.h"

#include "PatientRegister.h"
#include "dialogs.h"
#include "register_key_file.h"
#include "register_session.h"

using namespace Qt::StringLiterals;

namespace {

// A new passphrase typed twice; nothing when the user gives up.
std::optional<QString> NewPassphrase(QWidget* parent)
{
    // Ends only with two equal entries or a cancel at either prompt; a refused or mismatched entry
    // starts again from the first prompt. The second entry needs no check of its own, since it
    // must equal the first.
    for (;;) {
        const std::optional<QString> first = Dialogs().GetPassword(parent, u"Contraseña del registro"_s);
        if (!first)
            return std::nullopt;
        if (const QString problem = RegisterKeys::PassphraseProblem(*first); !problem.isEmpty()) {
            Dialogs().ShowError(parent, problem);
            continue;
        }
        const std::optional<QString> second = Dialogs().GetPassword(parent, u"Repita la contraseña del registro"_s);
        if (!second)
            return std::nullopt;
        if (*second == *first)
            return first;
        Dialogs().ShowError(parent, u"Las dos contraseñas no coinciden. Escríbala de nuevo."_s);
    }
}

void ShowRecoveryKey(QWidget* parent, const QString& recovery)
{
    Dialogs().ShowMessage(parent, u"El registro está cifrado. Su clave de recuperación es:\n\n%1\n\nImprímala o "
                                  u"anótela y guárdela en un lugar seguro, lejos del equipo: es la única forma de "
                                  u"abrir el registro si se olvida la contraseña. No se volverá a mostrar."_s
                                      .arg(recovery));
}

} // namespace

bool EncryptRegisterAsking(TRegisterSession& session, QWidget* parent)
{
    const QString file = session.SqliteFile();
    // A register on a server has no file here, and a backup copy opened in its place has one but
    // is not the usual register; both are refused.
    if (file.isEmpty() || !session.IsUsual())
        throw ERegisterError("Solo se cifra el registro habitual en un archivo de este equipo.");
    if (TPatientRegister::SqliteIsEncrypted(file)) {
        Dialogs().ShowMessage(parent, u"El registro ya está cifrado."_s);
        return false;
    }
    if (!Dialogs().Ask(parent, u"Se hará una copia cifrada del registro, se comprobará y ocupará el lugar del "
                               u"registro sin cifrar, que se borrará. Las copias de seguridad hechas antes siguen sin "
                               u"cifrar. ¿Cifrar el registro?"_s))
        return false;
    const std::optional<QString> passphrase = NewPassphrase(parent);
    if (!passphrase)
        return false;
    // The connection is dropped before the file is replaced. Should EncryptSqlite throw, the
    // session still has its opener, and the next Register() opens the register again.
    session.Close();
    const QString recovery = TPatientRegister::EncryptSqlite(file, *passphrase);
    // Shown before OpenUsual, whose Replaced signal tells the windows their data is stale: reading
    // it again asks for the new passphrase.
    ShowRecoveryKey(parent, recovery);
    session.OpenUsual();
    return true;
}

bool ChangePassphraseAsking(TRegisterSession& session, QWidget* parent)
{
    const QString file = session.SqliteFile();
    if (file.isEmpty() || !TPatientRegister::SqliteIsEncrypted(file)) {
        Dialogs().ShowMessage(parent, u"El registro no está cifrado: use «Cifrar registro…»."_s);
        return false;
    }
    const std::optional<QString> current = Dialogs().GetPassword(parent, u"Contraseña actual del registro"_s);
    if (!current)
        return false;
    const std::optional<QString> passphrase = NewPassphrase(parent);
    if (!passphrase)
        return false;
    TPatientRegister::ChangeSqlitePassphrase(file, TRegisterSecret::Passphrase(*current), *passphrase);
    Dialogs().ShowMessage(parent, u"La contraseña del registro se cambió."_s);
    return true;
}
