// "Configuración…": the clinic's identity on the report (clinic, practitioner, profession,
// registration number, contact lines, logo), its paper and its texts.
#pragma once

#include "report_settings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

class TReportSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TReportSettingsDialog(const TReportSettings& current, QWidget* parent = nullptr);

    // The settings as the dialog shows them.
    TReportSettings Chosen() const;

    // Chooses a logo through the open-file seam; a file that cannot be used is refused with a
    // message and the logo shown before stays.
    void ChooseLogo();
    // Takes a logo file: true when it was read, false (after saying why) when the old one stays.
    bool TakeLogo(const QString& path);
    void RemoveLogo();

    // A logo chosen in the dialog is copied into the settings file's folder (owner-only), and the
    // settings name the copy, so moving or deleting the original loses nothing. A copy that
    // cannot be made is said and the dialog stays open.
    void accept() override;

signals:
    void SettingsChosen(const TReportSettings& chosen);

private:
    void ShowLogo();

    QLineEdit* FClinic;
    QLineEdit* FPractitioner;
    QLineEdit* FProfession;
    QLineEdit* FRegistration;
    QLineEdit* FAddress;
    QLineEdit* FTelephone;
    QLineEdit* FEmail;
    QLabel* FLogoPreview;
    QLabel* FLogoPath;
    QComboBox* FPaper;
    QComboBox* FTexts;
    QString FLogo;
    QString FShownLogo;   // the logo the dialog opened with
    QString FLogoFolder;  // where the copy of a chosen logo is kept
};

// Opens the dialog (not modal) over `parent` and saves what it confirms in the user's settings.
TReportSettingsDialog* OpenReportSettings(QWidget* parent);
