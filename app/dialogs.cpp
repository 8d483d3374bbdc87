/*
 * Builds the Qt dialogs behind a table of replaceable function objects and keeps one such table
 * for the process. Callers reach it through Dialogs(), which fills it on first use and then hands
 * out the same mutable object, so a replaced member serves every later call until it is put back.
 * The save dialog starts in the folder read from the user's settings, and an accepted choice
 * writes its folder there for the next one. Cancelling a box comes back as an empty optional,
 * false or the index of the last answer, so callers need no Qt result codes.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The user's settings of the program; the only thing kept there is the folder saved to last.
const QString kOrganization = QStringLiteral("Orvanta");
const QString kSaveFolderKey = QStringLiteral("report/saveFolder");

} // namespace

QString SaveFolder()
{
    // A remembered folder that has since been deleted or unmounted fails isDir, and the documents
    // folder takes its place.
    const QString remembered = QSettings(kOrganization, kOrganization).value(kSaveFolderKey).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the documents folder does not exist.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberSaveFolder(const QString& chosenPath)
{
    // Only the folder is stored: choosing "/home/ana/informes/a.pdf" keeps "/home/ana/informes".
    QSettings(kOrganization, kOrganization).setValue(kSaveFolderKey, QFileInfo(chosenPath).absolutePath());
}

QString SaveFilter(const QString& defaultSuffix)
{
    if (defaultSuffix == u"csv")
        return QStringLiteral("Archivos CSV (*.csv)");
    if (defaultSuffix == u"sqlite")
        return QStringLiteral("Copias del registro (*.sqlite)");
    // Any other suffix, an empty one included, gets the PDF filter.
    return QStringLiteral("Documentos PDF (*.pdf)");
}

std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* parent, const QString& fileName, const QString& defaultSuffix)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The window asks before replacing a file, in its own words.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilter(SaveFilter(defaultSuffix));
    dialog->setDefaultSuffix(defaultSuffix);
    // The folder is set before the name, so a bare `fileName` is proposed in it. ChooseFileToWrite
    // may pass a full path instead, which brings its own folder.
    dialog->setDirectory(SaveFolder());
    dialog->selectFile(fileName);
    return dialog;
}

TDialogs DefaultDialogs()
{
    // None of the lambdas below captures anything, so the table can be copied, saved and put back
    // freely.
    TDialogs dialogs;
    dialogs.ShowMessage = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    };
    dialogs.ShowError = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    };
    dialogs.GetSaveFileName = [](QWidget* parent, const QString& fileName,
                                 const QString& defaultSuffix) -> std::optional<QString> {
        const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(parent, fileName, defaultSuffix);
        // An accepted dialog without a selected file counts as cancelled, which also keeps
        // constFirst from running on an empty list.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog->selectedFiles().constFirst();
        // Remembered as soon as the dialog is accepted, even if the caller then refuses the path
        // or the user declines to replace the file.
        RememberSaveFolder(chosen);
        return chosen;
    };
    // fromLocalFile takes the path literally; parsed as a URL, a "#" or "%" in a file name would
    // be misread.
    dialogs.OpenFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    dialogs.SetupPrinter = [](QWidget* parent, QPrinter& printer, int pageCount) {
        QPrintDialog dialog(&printer, parent);
        // Bounds the page range the user may enter: a document of 5 pages allows 1 to 5.
        dialog.setMinMax(1, pageCount);
        return dialog.exec() == QDialog::Accepted;
    };
    dialogs.GetOpenFileName = [](QWidget* parent, const QString& filter) -> std::optional<QString> {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(filter);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    dialogs.Ask = [](QWidget* parent, const QString& question) {
        // Buttons captioned here, so the answer reads in Spanish whatever translations are installed.
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                        QMessageBox::NoButton, parent);
        QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        box.setDefaultButton(box.addButton(QStringLiteral("&No"), QMessageBox::NoRole));
        box.exec();
        // Only a click on `yes` counts, so a box closed in another way answers "No".
        return box.clickedButton() == yes;
    };
    dialogs.AskChoice = [](QWidget* parent, const QString& question, const QStringList& answers,
                           int defaultAnswer) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                        QMessageBox::NoButton, parent);
        // Kept in the order of `answers`, because the platform's layout may arrange the buttons
        // differently by role. The index returned is a position in this list.
        QList<QPushButton*> buttons;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const bool last = i + 1 == answers.size();
            buttons << box.addButton(answers[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        }
        // With no answers the box is not shown and -1 is returned; constLast below needs at least
        // one button.
        if (buttons.isEmpty())
            return -1;
        box.setEscapeButton(buttons.constLast());
        // A `defaultAnswer` out of range falls back to the last button: with three answers, both
        // -1 and 5 select the third.
        box.setDefaultButton(buttons.value(defaultAnswer, buttons.constLast()));
        box.exec();
        const qsizetype clicked = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
        // A clicked button not found in the list counts as the last answer, index 2 of three.
        return static_cast<int>(clicked < 0 ? buttons.size() - 1 : clicked);
    };
    dialogs.ChooseItem = [](QWidget* parent, const QString& question,
                            const QStringList& items) -> std::optional<int> {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QApplication::applicationDisplayName());
        dialog.setLabelText(question);
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
        dialog.setOkButtonText(QStringLiteral("Aceptar"));
        dialog.setCancelButtonText(QStringLiteral("Cancelar"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // The dialog returns the chosen text, not its position, so the index is looked up. Equal
        // items all give the index of the first.
        const int index = static_cast<int>(items.indexOf(dialog.textValue()));
        return index < 0 ? std::nullopt : std::optional<int>(index);
    };
    dialogs.GetPassword = [](QWidget* parent, const QString& prompt) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QApplication::applicationDisplayName());
        dialog.setLabelText(prompt);
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(QStringLiteral("Conectar"));
        dialog.setCancelButtonText(QStringLiteral("Cancelar"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // An empty password that was accepted is returned as an empty string, distinct from the
        // empty optional of a cancelled box.
        return dialog.textValue();
    };
    dialogs.AskRetry = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                        parent);
        QPushButton* retry = box.addButton(QStringLiteral("&Reintentar"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        // Enter tries again here, while in Ask it gives the negative answer.
        box.setDefaultButton(retry);
        box.exec();
        return box.clickedButton() == retry;
    };
    return dialogs;
}

TDialogs& Dialogs()
{
    // Built on the first call and kept until the process ends. TDialogsOverride copies this object
    // and later assigns the copy back, so references to it stay valid throughout.
    static TDialogs dialogs = DefaultDialogs();
    return dialogs;
}
