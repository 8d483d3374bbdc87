// Modal boxes and the save dialog go through these function objects, so tests answer them
// without a person and never block. The defaults show the real Qt dialogs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QPrinter;
class QWidget;

struct TDialogs {
    // An information box with a single OK button; returns once it is closed.
    std::function<void(QWidget* parent, const QString& text)> ShowMessage;
    // The error box of the application's error handler.
    std::function<void(QWidget* parent, const QString& text)> ShowError;
    // A save-file dialog proposing `fileName`; `defaultSuffix` (without the dot) is added to a name
    // typed without one. It does not ask before replacing a file: its caller does. Empty when
    // cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& fileName, const QString& defaultSuffix)>
        GetSaveFileName;
    // An open-file dialog showing the files that `filter` names ("Registros (*.sqlite)").
    // Empty when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& filter)> GetOpenFileName;
    // A question answered "Sí" or "No"; true for "Sí". "No" is the default answer.
    std::function<bool(QWidget* parent, const QString& question)> Ask;
    // A question answered with one of `answers` (buttons, "&" marking access keys); the last one
    // cancels, as Escape and closing the box do. Returns the index of the answer; `defaultAnswer`
    // is the one Enter gives.
    std::function<int(QWidget* parent, const QString& question, const QStringList& answers, int defaultAnswer)>
        AskChoice;
    // A choice of one of `items` (at least one); its index, or empty when cancelled.
    std::function<std::optional<int>(QWidget* parent, const QString& question, const QStringList& items)>
        ChooseItem;
    // A password for `prompt`, typed without showing its characters; empty when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& prompt)> GetPassword;
    // A failure that trying again may mend (`text` says which): true for "Reintentar", false for
    // "Cancelar".
    std::function<bool(QWidget* parent, const QString& text)> AskRetry;
    // Opens a file in the desktop's program for its kind; false when none could be started.
    std::function<bool(const QString& path)> OpenFile;
    // The print dialog for a document of `pageCount` pages: chooses and sets up `printer`; false
    // when cancelled.
    std::function<bool(QWidget* parent, QPrinter& printer, int pageCount)> SetupPrinter;
};

// The save dialog's filter for files of `defaultSuffix`: "Documentos PDF (*.pdf)", "Archivos CSV
// (*.csv)" or "Copias del registro (*.sqlite)".
QString SaveFilter(const QString& defaultSuffix);

// The real save dialog, set up but not run: the filter of its suffix, the folder used last (the user's
// documents folder the first time) and `fileName` proposed in it.
std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* parent, const QString& fileName,
                                                const QString& defaultSuffix);
// The folder the save dialog starts in, and remembering the folder of a confirmed choice for the
// next time (in the user's settings).
QString SaveFolder();
void RememberSaveFolder(const QString& chosenPath);

// The process-wide seams. Tests replace members and restore them (see TDialogsOverride).
TDialogs& Dialogs();

// The real dialogs, for restoring after a test.
TDialogs DefaultDialogs();

// Replaces the seams for the lifetime of a scope and puts the previous ones back.
class TDialogsOverride {
public:
    TDialogsOverride() : FSaved(Dialogs()) {}
    ~TDialogsOverride() { Dialogs() = FSaved; }
    TDialogsOverride(const TDialogsOverride&) = delete;
    TDialogsOverride& operator=(const TDialogsOverride&) = delete;

private:
    TDialogs FSaved;
};
