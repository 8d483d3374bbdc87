/*
 * Shows the register settings in a form and hands back an edited set through SettingsChosen once
 * it has passed the checks. The TLS mode follows the typed host until the user picks one; a stored
 * server's own mode stays put from the start. Accepting checks completeness first, then asks about
 * plain text where that applies, and only then closes; a problem or a refusal keeps the form open.
 * Saving the settings and opening the register are left to the signal's receiver.
 */
#include "register_settings_dialog.h"

#include "dialogs.h"
#include "ui_register_settings_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

TRegisterSettingsDialog::TRegisterSettingsDialog(const TRegisterSettings& current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TRegisterSettingsDialog>())
{
    ui->setupUi(this);
    ui->ButtonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    ui->LocalFileLabel->setText(QDir::toNativeSeparators(TPatientRegister::DefaultFile()));
    for (int i = 0; i < TlsModeCount(); ++i)
        ui->TlsCombo->addItem(QString::fromUtf8(TlsModes()[i].Caption), QString::fromLatin1(TlsModes()[i].SslMode));

    (current.UseServer ? ui->ServerRadio : ui->LocalFileRadio)->setChecked(true);
    ui->HostEdit->setText(current.Server.Host);
    ui->PortSpin->setValue(current.Server.Port);
    ui->DatabaseEdit->setText(current.Server.Database);
    ui->UserEdit->setText(current.Server.User);
    // A server stored without a mode gets its host's default. findData gives -1 for a mode the
    // list lacks, which max turns into 0, so the first entry shows instead of a blank combo.
    const QString mode = current.Server.SslMode.isEmpty() ? DefaultSslMode(current.Server.Host) : current.Server.SslMode;
    ui->TlsCombo->setCurrentIndex(std::max(0, ui->TlsCombo->findData(mode)));
    // A stored server's mode was accepted when it was stored; a new dialog's is only a default.
    FModeChosen = current.UseServer && !current.Server.SslMode.isEmpty();
    if (FModeChosen) {
        FAcceptedMode = mode;
        // Trimmed as Chosen() trims it: accept() compares the two texts, and a stray space would
        // bring the question back.
        FAcceptedHost = current.Server.Host.trimmed();
    }

    // A pick of the user's, even of the entry already shown, ends the following of the host.
    connect(ui->TlsCombo, &QComboBox::activated, this, [this] { FModeChosen = true; });
    // Connected after the fields are filled, so setting the stored host above does not count as
    // typing.
    connect(ui->HostEdit, &QLineEdit::textChanged, this, &TRegisterSettingsDialog::FollowHost);
    connect(ui->ServerRadio, &QRadioButton::toggled, this, &TRegisterSettingsDialog::ShowServerFields);
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &TRegisterSettingsDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &TRegisterSettingsDialog::reject);
    ShowServerFields();
}

TRegisterSettingsDialog::~TRegisterSettingsDialog() = default;

// The server's fields are read even when the local file is chosen, so they travel along with
// UseServer false.
TRegisterSettings TRegisterSettingsDialog::Chosen() const
{
    TRegisterSettings chosen;
    chosen.UseServer = ui->ServerRadio->isChecked();
    chosen.Server.Host = ui->HostEdit->text().trimmed();
    chosen.Server.Port = ui->PortSpin->value();
    chosen.Server.Database = ui->DatabaseEdit->text().trimmed();
    chosen.Server.User = ui->UserEdit->text().trimmed();
    chosen.Server.SslMode = ui->TlsCombo->currentData().toString();
    return chosen;
}

void TRegisterSettingsDialog::accept()
{
    const TRegisterSettings chosen = Chosen();
    const QString problem = RegisterSettingsProblem(chosen);
    // Set even when empty, which clears the message of an earlier attempt.
    ui->ProblemLabel->setText(problem);
    if (!problem.isEmpty())
        return;
    // Patients' data could cross the network readable by anyone on the way: asked once, when a
    // mode that allows it is newly chosen for a server that is not this computer.
    const bool accepted = chosen.Server.SslMode == FAcceptedMode && chosen.Server.Host == FAcceptedHost;
    const bool remote = DefaultSslMode(chosen.Server.Host) == u"require";
    if (chosen.UseServer && remote && SslModeAllowsPlainText(chosen.Server.SslMode) && !accepted) {
        if (!Dialogs().Ask(this, QStringLiteral("Con este modo de cifrado la conexión con %1 puede ir sin cifrar, y "
                                                "cualquiera en la red podría leer los datos de los pacientes.\n\n"
                                                "¿Usar este modo de todos modos?")
                                     .arg(chosen.Server.Host)))
            return;
        // Mode and host are remembered as a pair: a mode accepted for one server is asked about
        // again for another.
        FAcceptedMode = chosen.Server.SslMode;
        FAcceptedHost = chosen.Server.Host;
    }
    QDialog::accept();
    emit SettingsChosen(chosen);
}

void TRegisterSettingsDialog::FollowHost()
{
    if (FModeChosen)
        return;
    const int index = ui->TlsCombo->findData(DefaultSslMode(ui->HostEdit->text()));
    // Setting the index from code does not send activated, so FModeChosen stays false and the next
    // edit of the host is followed too.
    ui->TlsCombo->setCurrentIndex(std::max(0, index));
}

void TRegisterSettingsDialog::ShowServerFields()
{
    ui->ServerFields->setEnabled(ui->ServerRadio->isChecked());
}
