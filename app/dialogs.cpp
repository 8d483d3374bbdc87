#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

TDialogs DefaultDialogs()
{
    TDialogs dialogs;
    dialogs.ShowMessage = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    };
    dialogs.ShowError = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    };
    dialogs.GetSaveFileName = [](QWidget* parent, const QString& fileName,
                                 const QString& defaultSuffix) -> std::optional<QString> {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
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
        return box.clickedButton() == yes;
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
        return dialog.textValue();
    };
    dialogs.AskRetry = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                        parent);
        QPushButton* retry = box.addButton(QStringLiteral("&Reintentar"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        box.setDefaultButton(retry);
        box.exec();
        return box.clickedButton() == retry;
    };
    return dialogs;
}

TDialogs& Dialogs()
{
    static TDialogs dialogs = DefaultDialogs();
    return dialogs;
}
