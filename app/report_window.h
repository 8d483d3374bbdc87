// The report window: one report page composed from the assessment window, saved as a PDF file.
#pragma once

#include "PdfClock.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TForm2;
}
class TForm1;

// The save-file dialog of a window description. It runs through the save seam of dialogs.h.
class TSaveDialog : public QObject {
    Q_OBJECT
    // Added to a name typed without an extension, with its leading dot (".pdf").
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
    // The proposed name before Execute, the chosen path after a confirmed one.
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)

public:
    explicit TSaveDialog(QObject* AOwner = nullptr) : QObject(AOwner) {}

    // Asks for a file name; false when the user cancels, which leaves FileName as it was.
    bool Execute(QWidget* AParent);

    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

private:
    QString FDefaultExt;
    QString FFileName;
};

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Every component under its design name.
    Ui::TForm2& Controls() { return *ui; }
    const Ui::TForm2& Controls() const { return *ui; }

    // "&Crear PDF": asks for a file name, saves the page as a one-page PDF file and hides the
    // window. Errors leave the window open and reach the application's error handler.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> ui;
    bool FCentred = false;
};

// The report window that the "&PDF" command created most recently (none once it is gone).
extern QPointer<TForm2> Form2;

// "&PDF": a new report window filled from the texts that AForm shows now, stored in Form2 and
// shown. It lives as long as the assessment window, which lives until the program ends. The
// report is dated AMoment (the moment of a visit from the register), or now when none is given.
TForm2* ComposeReport(TForm1& AForm, std::optional<TDateTime> AMoment = std::nullopt);

// A moment as the report's date label shows it: the locale's short date, a blank and its long
// time without the time zone; the time is left out at exactly midnight.
QString ReportDateText(TDateTime AMoment, const QLocale& ALocale = QLocale::system());
