/*
 * Shows the settings of the printed report in a form and hands back what the user confirms. The
 * constructor fills the controls from the settings it is given, and Chosen reads them back; the
 * logo alone lives in FLogo, since its label and preview only display it. ChooseLogo, TakeLogo and
 * RemoveLogo change that path and have ShowLogo draw it again. Nothing is stored while the user
 * edits: accept first has a newly chosen logo copied, then closes the dialog and emits
 * SettingsChosen, which OpenReportSettings connects to the saving.
 */
#include "report_settings_dialog.h"

#include "dialogs.h"
#include "current_report_settings.h"
#include "register_settings.h"

#include "PdfErrors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Side of the square preview in pixels. ShowLogo scales the picture into 4 pixels less, which
// leaves room for the frame: a logo of 200 by 100 is drawn as 68 by 34.
constexpr int kPreviewSide = 72;

// The edit is created without a parent and gets one when the form is put into the dialog's layout.
// addRow makes it the buddy of its label, so the letter after "&" in the caption moves the focus
// to it.
QLineEdit* AddField(QFormLayout* form, const QString& caption, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    form->addRow(caption, edit);
    return edit;
}

} // namespace

// FLogo and FShownLogo start out equal, which is how accept knows later whether another logo was
// chosen.
TReportSettingsDialog::TReportSettingsDialog(const TReportSettings& current, QWidget* parent)
    : QDialog(parent), FLogo(current.Logo), FShownLogo(current.Logo),
      FLogoFolder(QFileInfo(UserSettings()->fileName()).absolutePath())
{
    setObjectName(u"ReportSettingsDialog"_s);
    setWindowTitle(u"Configuración del informe"_s);
    auto* form = new QFormLayout;
    FClinic = AddField(form, u"&Clínica:"_s, u"ClinicEdit"_s, current.Clinic);
    FPractitioner = AddField(form, u"&Profesional:"_s, u"PractitionerEdit"_s, current.Practitioner);
    FProfession = AddField(form, u"Pro&fesión:"_s, u"ProfessionEdit"_s, current.Profession);
    FRegistration = AddField(form, u"&Nº de colegiado:"_s, u"RegistrationEdit"_s, current.Registration);
    FAddress = AddField(form, u"&Dirección:"_s, u"AddressEdit"_s, current.Address);
    FTelephone = AddField(form, u"&Teléfono:"_s, u"TelephoneEdit"_s, current.Telephone);
    FEmail = AddField(form, u"Co&rreo electrónico:"_s, u"EmailEdit"_s, current.Email);

    FLogoPreview = new QLabel;
    FLogoPreview->setObjectName(u"LogoPreview"_s);
    FLogoPreview->setFixedSize(kPreviewSide, kPreviewSide);
    FLogoPreview->setAlignment(Qt::AlignCenter);
    FLogoPreview->setFrameShape(QFrame::StyledPanel);
    FLogoPath = new QLabel;
    FLogoPath->setObjectName(u"LogoPathLabel"_s);
    FLogoPath->setWordWrap(true);
    auto* choose = new QPushButton(u"&Elegir…"_s);
    choose->setObjectName(u"ChooseLogoButton"_s);
    auto* remove = new QPushButton(u"&Quitar"_s);
    remove->setObjectName(u"RemoveLogoButton"_s);
    auto* logoButtons = new QVBoxLayout;
    logoButtons->addWidget(FLogoPath);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(choose);
    buttonRow->addWidget(remove);
    buttonRow->addStretch();
    logoButtons->addLayout(buttonRow);
    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(FLogoPreview);
    logoRow->addLayout(logoButtons, 1);
    form->addRow(u"Logotipo:"_s, logoRow);

    FPaper = new QComboBox;
    FPaper->setObjectName(u"PaperCombo"_s);
    // Each entry carries its enum value as item data. Selecting the current paper and reading it
    // back in Chosen both go through that value, so entries can be reordered or reworded without
    // changing what is saved.
    for (const TReportPaper paper : {TReportPaper::A4, TReportPaper::Letter, TReportPaper::Design})
        FPaper->addItem(PaperCaption(paper), static_cast<int>(paper));
    FPaper->setCurrentIndex(FPaper->findData(static_cast<int>(current.Paper)));
    form->addRow(u"P&apel:"_s, FPaper);
    FTexts = new QComboBox;
    FTexts->setObjectName(u"TextsCombo"_s);
    FTexts->addItem(u"Corregidos (con tildes y unidades)"_s, static_cast<int>(TReportTexts::Corrected));
    FTexts->addItem(u"Los del diseño original"_s, static_cast<int>(TReportTexts::Design));
    FTexts->setCurrentIndex(FTexts->findData(static_cast<int>(current.Texts)));
    form->addRow(u"Te&xtos:"_s, FTexts);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(u"ButtonBox"_s);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Aceptar"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Cancelar"_s);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(u"Lo que escriba aquí encabeza y firma los informes. Si deja la clínica y el "
                            u"profesional en blanco, el informe lleva el encabezado del diseño original."_s);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(choose, &QPushButton::clicked, this, &TReportSettingsDialog::ChooseLogo);
    connect(remove, &QPushButton::clicked, this, &TReportSettingsDialog::RemoveLogo);
    connect(buttons, &QDialogButtonBox::accepted, this, &TReportSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TReportSettingsDialog::reject);
    // Must come after the logo widgets exist, and before the resize, because the path it writes
    // counts in the height that sizeHint gives.
    ShowLogo();
    resize(520, sizeHint().height());
}

// Every text is trimmed, so a field holding only blanks is saved as empty. The two casts undo
// those made when the combo boxes were filled.
TReportSettings TReportSettingsDialog::Chosen() const
{
    TReportSettings chosen;
    chosen.Clinic = FClinic->text().trimmed();
    chosen.Practitioner = FPractitioner->text().trimmed();
    chosen.Profession = FProfession->text().trimmed();
    chosen.Registration = FRegistration->text().trimmed();
    chosen.Address = FAddress->text().trimmed();
    chosen.Telephone = FTelephone->text().trimmed();
    chosen.Email = FEmail->text().trimmed();
    chosen.Logo = FLogo;
    chosen.Paper = static_cast<TReportPaper>(FPaper->currentData().toInt());
    chosen.Texts = static_cast<TReportTexts>(FTexts->currentData().toInt());
    return chosen;
}

void TReportSettingsDialog::ChooseLogo()
{
    // A cancelled choice comes back as an empty optional and leaves the logo as it was.
    const std::optional<QString> file =
        Dialogs().GetOpenFileName(this, u"Imágenes PNG o JPEG (*.png *.jpg *.jpeg)"_s);
    if (file)
        TakeLogo(*file);
}

bool TReportSettingsDialog::TakeLogo(const QString& path)
{
    // The picture is loaded here only to learn whether it can be read, and the result is dropped.
    // FLogo changes after that succeeds, so a refused file leaves both the path and the preview
    // alone.
    try {
        LoadLogo(path);
    } catch (const EError& error) {
        Dialogs().ShowMessage(this, QString::fromStdString(error.Message()) +
                                        u"\nSe mantiene el logotipo anterior."_s);
        return false;
    }
    // Kept as an absolute path, so that it still names the same file if the working folder changes
    // before accept copies it.
    FLogo = QFileInfo(path).absoluteFilePath();
    ShowLogo();
    return true;
}

void TReportSettingsDialog::RemoveLogo()
{
    // Only the path is forgotten; no file is deleted here. An empty path stands for the original
    // layout's logo, and accept has nothing to copy then.
    FLogo.clear();
    ShowLogo();
}

void TReportSettingsDialog::ShowLogo()
{
    // Cleared first, so that neither an earlier picture nor the "?" outlives a change of logo.
    FLogoPreview->clear();
    if (FLogo.isEmpty()) {
        FLogoPath->setText(u"El del diseño original"_s);
        FLogoPath->setToolTip(QString());
        return;
    }
    FLogoPath->setText(QDir::toNativeSeparators(FLogo));
    FLogoPath->setToolTip(QDir::toNativeSeparators(FLogo));
    // The file named by the saved settings may have disappeared since. That is shown in the dialog
    // without a message, and FLogo stays, so confirming other changes keeps the path.
    try {
        const TLoadedPicture logo = LoadLogo(FLogo);
        FLogoPreview->setPixmap(QPixmap::fromImage(logo.Image.scaled(kPreviewSide - 4, kPreviewSide - 4,
                                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const EError&) {
        FLogoPreview->setText(u"?"_s);
        FLogoPath->setText(QDir::toNativeSeparators(FLogo) + u" (no se puede leer)"_s);
    }
}

void TReportSettingsDialog::accept()
{
    // A copy is made only of a logo that differs from the one the dialog opened with; an unchanged
    // one is already named by the settings.
    if (!FLogo.isEmpty() && FLogo != FShownLogo) {
        try {
            FLogo = KeepLogoCopy(FLogo, FLogoFolder);
        } catch (const EError& error) {
            Dialogs().ShowMessage(this, QString::fromStdString(error.Message()));
            // Leaving before QDialog::accept keeps the dialog open with all its entries, and
            // nothing is emitted.
            return;
        }
        // From here the copy counts as the logo shown, so a further accept would not copy it once
        // more.
        FShownLogo = FLogo;
        ShowLogo();
    }
    QDialog::accept();
    // The dialog still exists here even with WA_DeleteOnClose, since closing only schedules its
    // deletion for the event loop.
    emit SettingsChosen(Chosen());
}

TReportSettingsDialog* OpenReportSettings(QWidget* parent)
{
    // The call returns while the dialog is still open. The dialog deletes itself on closing, so a
    // caller must not keep the returned pointer beyond that. Cancelling emits no SettingsChosen
    // and therefore saves nothing.
    auto* dialog = new TReportSettingsDialog(CurrentReportSettings(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &TReportSettingsDialog::SettingsChosen, dialog,
                     [](const TReportSettings& chosen) { SaveReportSettings(*UserSettings(), chosen); });
    dialog->open();
    return dialog;
}
