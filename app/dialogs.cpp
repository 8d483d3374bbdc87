#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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
    return dialogs;
}

TDialogs& Dialogs()
{
    static TDialogs dialogs = DefaultDialogs();
    return dialogs;
}
