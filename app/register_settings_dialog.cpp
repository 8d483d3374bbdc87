#include "register_settings_dialog.h"

#include "ui_register_settings_dialog.h"

#include <QDir>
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
    ui->TlsCombo->setCurrentIndex(std::max(0, ui->TlsCombo->findData(current.Server.SslMode)));

    connect(ui->ServerRadio, &QRadioButton::toggled, this, &TRegisterSettingsDialog::ShowServerFields);
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &TRegisterSettingsDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &TRegisterSettingsDialog::reject);
    ShowServerFields();
}

TRegisterSettingsDialog::~TRegisterSettingsDialog() = default;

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
    ui->ProblemLabel->setText(problem);
    if (!problem.isEmpty())
        return;
    QDialog::accept();
    emit SettingsChosen(chosen);
}

void TRegisterSettingsDialog::ShowServerFields()
{
    ui->ServerFields->setEnabled(ui->ServerRadio->isChecked());
}
