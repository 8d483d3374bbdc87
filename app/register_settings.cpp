/*
 * Keeps the user's choice of register, the SQLite file or a PostgreSQL server, and turns it into
 * the opener that TRegisterSession calls when the register is first needed. Load and save use the
 * same keys of one settings group, so a key changed in one must change in the other. Checking a
 * choice is a separate step that neither saving nor making the opener does by itself.
 */
#include "register_settings.h"

#include "dialogs.h"
#include "settings_text.h"

#include <QPointer>
#include <QWidget>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

const TTlsMode Modes[] = {
    {"require", "Cifrar siempre, sin comprobar el certificado (predeterminado)"},
    {"prefer", "Cifrar si el servidor lo admite; si no, sin cifrar"},
    {"verify-ca", "Cifrar y comprobar la autoridad del certificado"},
    {"verify-full", "Cifrar y comprobar el certificado y el nombre del servidor"},
    {"disable", "Sin cifrar"},
};

} // namespace

const TTlsMode* TlsModes()
{
    return Modes;
}

int TlsModeCount()
{
    return static_cast<int>(std::size(Modes));
}

std::unique_ptr<QSettings> UserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"Orvanta"_s, u"Orvanta"_s);
}

TRegisterSettings LoadRegisterSettings(QSettings& settings)
{
    // Any engine other than "postgresql", a missing one included, means the file. A missing port
    // keeps the default TRegisterSettings starts with.
    TRegisterSettings chosen;
    settings.beginGroup(u"registro"_s);
    chosen.UseServer = SettingText(settings, u"motor"_s) == u"postgresql"_s;
    chosen.Server.Host = SettingText(settings, u"servidor"_s);
    chosen.Server.Port = settings.value(u"puerto"_s, chosen.Server.Port).toInt();
    chosen.Server.Database = SettingText(settings, u"base"_s);
    chosen.Server.User = SettingText(settings, u"usuario"_s);
    // None kept: the default for the server, encrypted unless it is this computer.
    chosen.Server.SslMode = SettingText(settings, u"tls"_s);
    // The host must have been read by now, because the default mode depends on it.
    if (chosen.Server.SslMode.isEmpty())
        chosen.Server.SslMode = DefaultSslMode(chosen.Server.Host);
    settings.endGroup();
    return chosen;
}

void SaveRegisterSettings(QSettings& settings, const TRegisterSettings& chosen)
{
    // The server's fields are written even when the file is chosen, so they are still there if the
    // user goes back to the server.
    settings.beginGroup(u"registro"_s);
    settings.setValue(u"motor"_s, chosen.UseServer ? u"postgresql"_s : u"archivo"_s);
    settings.setValue(u"servidor"_s, chosen.Server.Host);
    settings.setValue(u"puerto"_s, chosen.Server.Port);
    settings.setValue(u"base"_s, chosen.Server.Database);
    settings.setValue(u"usuario"_s, chosen.Server.User);
    settings.setValue(u"tls"_s, chosen.Server.SslMode);
    settings.endGroup();
    settings.sync();
}

QString RegisterSettingsProblem(const TRegisterSettings& chosen)
{
    // The server's fields may stay blank while the file is in use. Otherwise the first blank one
    // is reported, and a field of spaces counts as blank.
    if (!chosen.UseServer)
        return {};
    if (chosen.Server.Host.trimmed().isEmpty())
        return u"Escriba el nombre o la dirección del servidor."_s;
    if (chosen.Server.Database.trimmed().isEmpty())
        return u"Escriba el nombre de la base de datos del registro."_s;
    if (chosen.Server.User.trimmed().isEmpty())
        return u"Escriba el usuario con el que se conecta al servidor."_s;
    return {};
}

TRegisterSession::TOpener RegisterOpener(const TRegisterSettings& chosen, QWidget* parent)
{
    if (!chosen.UseServer)
        return TRegisterSession::SqliteOpener(TPatientRegister::DefaultFile());
    // The server is copied, so later edits of the settings do not reach an opener already made.
    // The window is held by a QPointer because it may be gone when the opener runs; the question
    // then has no parent.
    return [server = chosen.Server, parent = QPointer<QWidget>(parent)]() -> std::unique_ptr<TPatientRegister> {
        QString reason;
        // Tried first without a password, so a server that needs none opens without a question.
        try {
            return TPatientRegister::OpenPostgres(server, QString());
        } catch (const ERegisterError& failure) {
            reason = QString::fromUtf8(failure.what());
        }
        // libpq's "fe_sendauth" failure (in any language) only says that a password is needed: the
        // usual case, asked plainly. Any other failure is shown above the question.
        bool plain = reason.contains(u"fe_sendauth"_s);
        for (;;) {
            const QString question = u"Contraseña de %1 en el servidor %2:"_s.arg(server.User, server.Host);
            const std::optional<QString> password =
                Dialogs().GetPassword(parent, plain ? question : reason + u"\n\n"_s + question);
            // Only the first question can be plain. After "fe_sendauth" the user sees just the
            // question; if the password typed then fails, the next round shows that failure above
            // it. A cancel throws the latest reason.
            plain = false;
            if (!password)
                throw ERegisterError(reason.toStdString());
            try {
                return TPatientRegister::OpenPostgres(server, *password);
            } catch (const ERegisterError& failure) {
                reason = QString::fromUtf8(failure.what());
            }
        }
    };
}
