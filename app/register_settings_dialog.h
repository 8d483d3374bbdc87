// The register settings: the local file (the default) or a clinic's PostgreSQL server (host,
// port, database, user, TLS mode). It has no password field: the password is never kept.
#pragma once

#include "register_settings.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TRegisterSettingsDialog;
}

class TRegisterSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TRegisterSettingsDialog(const TRegisterSettings& current, QWidget* parent = nullptr);
    ~TRegisterSettingsDialog() override;

    Ui::TRegisterSettingsDialog& Controls() { return *ui; }

    // The settings as the dialog shows them.
    TRegisterSettings Chosen() const;

    // Closes with the settings only when they are complete; otherwise says what is missing. A
    // newly chosen TLS mode that lets a distant server's connection go unencrypted is confirmed.
    void accept() override;

signals:
    void SettingsChosen(const TRegisterSettings& chosen);

private:
    void ShowServerFields();

    // Until the user picks a mode, the one the server's host calls for: "require" for any host but
    // this computer's socket or loopback.
    void FollowHost();

    std::unique_ptr<Ui::TRegisterSettingsDialog> ui;
    // The TLS mode already accepted for this host: the stored one, or one the user confirmed.
    QString FAcceptedMode;
    QString FAcceptedHost;
    bool FModeChosen = false;
};
