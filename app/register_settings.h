// Where the usual patient register lives: the local file (the default) or a clinic's PostgreSQL
// server. Kept with QSettings; the server's password never is: it is asked when connecting, unless
// libpq finds it in its own password file (~/.pgpass or PGPASSFILE).
#pragma once

#include "PatientRegister.h"
#include "register_session.h"

#include <QSettings>
#include <QString>

#include <memory>

class QWidget;

struct TRegisterSettings {
    bool UseServer = false;
    TPostgresSettings Server;

    // The file of the local register; empty when a server keeps it.
    QString SqliteFile() const { return UseServer ? QString() : TPatientRegister::DefaultFile(); }
};

// The TLS modes the settings offer: libpq's sslmode values and their Spanish captions.
struct TTlsMode {
    const char* SslMode;
    const char* Caption;
};
const TTlsMode* TlsModes();
int TlsModeCount();

// The user's settings of the program (~/.config/Orvanta/Orvanta.conf on Linux).
std::unique_ptr<QSettings> UserSettings();

TRegisterSettings LoadRegisterSettings(QSettings& settings);
void SaveRegisterSettings(QSettings& settings, const TRegisterSettings& chosen);

// What is wrong with the settings before connecting, in Spanish; empty when nothing is.
QString RegisterSettingsProblem(const TRegisterSettings& chosen);

// The opener of the register the settings name. For a server it connects without a password
// first (libpq's password file), then asks for one through the dialog seam, saying why, until the
// connection opens or the user cancels; the password stays in the connection's memory only.
TRegisterSession::TOpener RegisterOpener(const TRegisterSettings& chosen, QWidget* parent);
