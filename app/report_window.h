// The report window: a composed patient's report shown as it will print, saved as a PDF file or
// printed.
#pragma once

#include "PdfClock.h"
#include "patient_report.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TForm2;
class TReportSheet;
}
class QPrinter;
class TForm1;
class TPRPage;

// The save-file dialog of a window description. It runs through the save seam of dialogs.h, asks
// before an existing file is replaced and refuses a register's path (see file_to_write.h).
class TSaveDialog : public QObject {
    Q_OBJECT
    // Added to a name typed without an extension, with its leading dot (".pdf").
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
    // The proposed name before Execute, the chosen path after a confirmed one.
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)

public:
    explicit TSaveDialog(QObject* AOwner = nullptr) : QObject(AOwner) {}

    // Asks for a file name; when the file exists, asks whether to replace it, and "No" opens the
    // dialog again. False when the user cancels or chooses a register's path, which leaves
    // FileName as it was.
    bool Execute(QWidget* AParent);
    // Which paths hold a register of the program's, refused whatever is chosen.
    void SetRegisterFileCheck(std::function<bool(const QString&)> Value) { FIsRegisterFile = std::move(Value); }

    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

private:
    QString FDefaultExt;
    QString FFileName;
    std::function<bool(const QString&)> FIsRegisterFile;
};

// A report page as it will print, on grey, scaled to fit the view or zoomed in and out with
// scroll bars. The page itself stays hidden: this view paints it.
class TReportPreview : public QScrollArea {
    Q_OBJECT

public:
    explicit TReportPreview(QWidget* parent = nullptr);

    void SetPage(TPRPage* APage);
    TPRPage* Page() const { return FPage; }

    // Screen pixels per point of the page.
    double Zoom() const { return FZoom; }
    // Fitting: the whole page in view, following the view's size.
    bool Fitting() const { return FFitting; }
    void SetZoom(double AZoom);
    void ZoomIn();
    void ZoomOut();
    void FitToView();

    // Where the page lies in the view's canvas (the scrolled widget), in its pixels.
    QRect PageRect() const;

    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4.0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TCanvas;
    void Relayout();

    TPRPage* FPage = nullptr;
    TCanvas* FCanvas = nullptr;
    double FZoom = 1;
    bool FFitting = true;
};

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // The window's own components under their design names.
    Ui::TForm2& Controls() { return *ui; }
    const Ui::TForm2& Controls() const { return *ui; }

    // The report shown: an empty one until SetReport hands over a composed one.
    TPatientReport& Report() { return *FReport; }
    const TPatientReport& Report() const { return *FReport; }
    // Every item of the report's sheet under its design name.
    Ui::TReportSheet& Sheet() { return FReport->Sheet(); }
    void SetReport(std::unique_ptr<TPatientReport> AReport);

    // The report's pages (see TPatientReport), turned with the window's page controls in step.
    using TPageBody = TPatientReport::TPageBody;
    void AddPage(TPageBody ABody);
    int PageCount() const { return FReport->PageCount(); }
    int CurrentPage() const { return FReport->CurrentPage(); }
    void ShowPage(int AIndex);
    void ForEachPage(const std::function<void(int AIndex)>& AVisit, int AFirst = 0, int ALast = -1);

    // "&Crear PDF": asks for a file name (and before replacing a file), saves every page into
    // one PDF file and says in the window where it went, offering to open it. Errors leave the
    // window as it was and reach the application's error handler, in Spanish.
    void Button1Click();
    // "&Imprimir": the print dialog, then every page (or the chosen range) onto the printer.
    void Button2Click();
    // Paints the pages onto a printer that is set up, each page scaled to fit the paper.
    void PrintOnto(QPrinter& APrinter);

    // The file the last save wrote; empty before one.
    const QString& SavedPath() const { return FSavedPath; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdatePageControls();
    void AdoptSheet();
    void ShowSaved(const QString& APath);

    std::unique_ptr<Ui::TForm2> ui;
    std::unique_ptr<TPatientReport> FReport;
    QString FSavedPath;
    bool FCentred = false;
};

// The report window that the "&PDF" command created most recently (none once it is gone).
extern QPointer<TForm2> Form2;

// "&PDF": a new report window showing the report of AForm's assessment, stored in Form2 and
// shown. It lives as long as the assessment window, which lives until the program ends. The
// report is dated AMoment (the moment of a visit from the register), or now when none is given.
TForm2* ComposeReport(TForm1& AForm, std::optional<TDateTime> AMoment = std::nullopt);

// A save that failed, told in Spanish: what went wrong in the user's terms and the file's name.
QString SaveFailureText(const QString& APath, int AFileError, const QString& ASystemReason);
