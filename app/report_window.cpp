/*
 * Shows a patient's report on screen, saves it as a PDF and prints it. TForm2 owns the report,
 * whose single page widget is filled with one page at a time; preview, PDF driver and printer all
 * draw that same widget. Whatever turns the page therefore ends in UpdatePageControls, which also
 * repaints the preview. When the report is replaced, AdoptSheet must point the preview at the new
 * page before anything is drawn. TReportPreview keeps the zoom and computes the page's place, and
 * its canvas does the painting.
 */
#include "report_window.h"

#include "application.h"
#include "dialogs.h"
#include "file_to_write.h"
#include "ui_report_window.h"
#include "window_placement.h"

#include "PReport.h"
#include "PRReport.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

// Holds the report window without owning it, and becomes null by itself when that window is
// destroyed.
QPointer<TForm2> Form2;

bool TSaveDialog::Execute(QWidget* AParent)
{
    // The extension is accepted with or without its dot: ".pdf" is passed on as "pdf".
    QString suffix = FDefaultExt;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    const std::optional<QString> chosen = ChooseFileToWrite(AParent, FFileName, suffix, FIsRegisterFile);
    if (!chosen)
        return false;
    // FFileName serves as the proposal and as the result, so the next save starts from this
    // choice. A cancelled dialog leaves it alone.
    FFileName = *chosen;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TReportPreview

namespace {

// Room around the page, in screen pixels.
constexpr int kPreviewMargin = 12;
// The zoom steps of the buttons.
constexpr double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.85, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace

// The widget that the scroll area moves. It keeps no page or zoom of its own but asks the view at
// each paint, so a call to update is enough after either changes.
class TReportPreview::TCanvas : public QWidget {
public:
    explicit TCanvas(TReportPreview* AView) : FView(AView) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        TPRPage* page = FView->Page();
        if (!page)
            return;
        const QRect paper = FView->PageRect();
        // The shadow is painted before the page, 3 pixels right and down, so that only a strip
        // along two edges remains visible.
        painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 70));
        painter.setClipRect(paper & event->rect());
        // Moving comes before scaling because the corner is given in screen pixels. At zoom 2, the
        // point (10, 10) of the page lands 20 pixels from the paper's corner in each direction.
        painter.translate(paper.topLeft());
        painter.scale(FView->Zoom(), FView->Zoom());
        page->PaintPrinted(painter);
    }

private:
    TReportPreview* FView;
};

TReportPreview::TReportPreview(QWidget* parent) : QScrollArea(parent), FCanvas(new TCanvas(this))
{
    // Relayout sets the canvas size itself; a resizable widget would be stretched by the scroll
    // area instead.
    setWidgetResizable(false);
    setWidget(FCanvas);
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"Vista previa del reporte"_s);
}

void TReportPreview::SetPage(TPRPage* APage)
{
    // The page is not owned. Null is allowed and leaves only the background.
    FPage = APage;
    Relayout();
}

void TReportPreview::SetZoom(double AZoom)
{
    // The point in the middle of the view stays there.
    const auto middle = [](const QScrollBar* bar) {
        return bar->maximum() + bar->pageStep() > 0
                   ? (bar->value() + bar->pageStep() / 2.0) / (bar->maximum() + bar->pageStep())
                   : 0.5;
    };
    // Taken before the layout changes, as a fraction of the whole canvas. With a maximum of 400, a
    // page step of 600 and a value of 200, the middle is (200 + 300) / 1000 = 0.5.
    const double x = middle(horizontalScrollBar());
    const double y = middle(verticalScrollBar());
    // Choosing a zoom ends the fitting, otherwise Relayout would replace the value at once.
    FFitting = false;
    FZoom = std::clamp(AZoom, kMinZoom, kMaxZoom);
    Relayout();
    const auto restore = [](QScrollBar* bar, double at) {
        bar->setValue(static_cast<int>(at * (bar->maximum() + bar->pageStep()) - bar->pageStep() / 2.0));
    };
    // Only after Relayout do the bars have their new ranges. If the canvas grew from 1000 to 2000
    // with the same step of 600, 0.5 gives 1000 - 300 = 700, the middle of 0 to 1400.
    restore(horizontalScrollBar(), x);
    restore(verticalScrollBar(), y);
}

void TReportPreview::ZoomIn()
{
    // Fitting can leave a zoom between two steps: from 0.8 this goes to 0.85, and ZoomOut to 0.75.
    // The small tolerance keeps a zoom already on a step from choosing that step again.
    for (const double step : kZoomSteps)
        if (step > FZoom + 1e-6)
            return SetZoom(step);
    SetZoom(kMaxZoom);
}

void TReportPreview::ZoomOut()
{
    // Walked from the largest step down, so the first one below the current zoom is the nearest.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < FZoom - 1e-6)
            return SetZoom(*it);
    SetZoom(kMinZoom);
}

void TReportPreview::FitToView()
{
    // A lasting mode and not a single adjustment: each resize computes the zoom again until
    // SetZoom ends it.
    FFitting = true;
    Relayout();
}

QRect TReportPreview::PageRect() const
{
    if (!FPage)
        return {};
    // Rounded the same way as in Relayout, so that the painted page and the canvas made for it
    // agree.
    const QSize size(static_cast<int>(std::lround(FPage->width() * FZoom)),
                     static_cast<int>(std::lround(FPage->height() * FZoom)));
    // Centred when there is room, but never closer to the edge than the margin: a page 595 wide on
    // a canvas of 800 starts at 102, on one of 600 at 12.
    const int x = std::max(kPreviewMargin, (FCanvas->width() - size.width()) / 2);
    const int y = std::max(kPreviewMargin, (FCanvas->height() - size.height()) / 2);
    return {QPoint(x, y), size};
}

void TReportPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Needed without fitting too, because the canvas has to fill a viewport larger than the page.
    Relayout();
}

void TReportPreview::Relayout()
{
    // The viewport's size as if no scroll bars were shown, so the fitted zoom does not depend on
    // whether they are visible now.
    const QSize room = maximumViewportSize();
    if (FPage && FFitting) {
        // The tighter direction decides. A page of 595 by 842 in a room of 619 by 445 allows 1.0
        // across and 0.5 down, so the zoom is 0.5. The floor of 0.05 keeps it positive when the
        // room is smaller than the margins.
        const double across = (room.width() - 2.0 * kPreviewMargin) / FPage->width();
        const double down = (room.height() - 2.0 * kPreviewMargin) / FPage->height();
        FZoom = std::clamp(std::min(across, down), 0.05, kMaxZoom);
    }
    const QSize page = FPage ? QSize(static_cast<int>(std::lround(FPage->width() * FZoom)),
                                     static_cast<int>(std::lround(FPage->height() * FZoom)))
                             : QSize();
    const QSize wanted = page + QSize(2 * kPreviewMargin, 2 * kPreviewMargin);
    // Fitting, the canvas is exactly the view, so no scroll bar comes and takes room away.
    FCanvas->resize(FFitting ? room : wanted.expandedTo(viewport()->size()));
    FCanvas->update();
}

// ---------------------------------------------------------------------------------------------
// TForm2

TForm2::TForm2(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm2>()), FReport(std::make_unique<TPatientReport>())
{
    // The controls must exist before AdoptSheet hands the preview its page. The empty report made
    // in the initialiser list gives it one before SetReport is called.
    ui->setupUi(this);
    AdoptSheet();
    ui->SavedBar->hide();
    if (const QScreen* screen = this->screen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9));

    // The handlers that report failure by throwing EError are connected through Guarded.
    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(ui->OpenSavedButton, &QPushButton::clicked, this, Guarded([this] {
                if (!Dialogs().OpenFile(FSavedPath))
                    throw EError(u"No se pudo abrir «%1»: no hay ningún programa para ver archivos PDF."_s
                                     .arg(QDir::toNativeSeparators(FSavedPath))
                                     .toStdString());
            }));
    connect(ui->ZoomInButton, &QToolButton::clicked, ui->Preview, &TReportPreview::ZoomIn);
    connect(ui->ZoomOutButton, &QToolButton::clicked, ui->Preview, &TReportPreview::ZoomOut);
    connect(ui->FitButton, &QToolButton::clicked, ui->Preview, &TReportPreview::FitToView);
    connect(ui->PreviousPageButton, &QToolButton::clicked, this, [this] { ShowPage(CurrentPage() - 1); });
    connect(ui->NextPageButton, &QToolButton::clicked, this, [this] { ShowPage(CurrentPage() + 1); });
    ui->ZoomInButton->setShortcut(QKeySequence::ZoomIn);
    ui->ZoomOutButton->setShortcut(QKeySequence::ZoomOut);
    ui->FitButton->setShortcut(Qt::CTRL | Qt::Key_0);
    // Ctrl+= is where Ctrl++ lies on keyboards that need Shift for "+".
    connect(new QShortcut(Qt::CTRL | Qt::Key_Equal, this), &QShortcut::activated, ui->Preview,
            &TReportPreview::ZoomIn);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    // Home and End always go to the first and the last page; Page Up and Page Down turn the
    // pages while the page fits the window and scroll it once zoomed (see eventFilter).
    // Shortcuts of their own, not the buttons': a button's shortcut clicks it only after its
    // pressed look has shown, and a quick second key would then go missing.
    connect(new QShortcut(Qt::CTRL | Qt::Key_PageUp, this), &QShortcut::activated, this,
            [this] { ShowPage(CurrentPage() - 1); });
    connect(new QShortcut(Qt::CTRL | Qt::Key_PageDown, this), &QShortcut::activated, this,
            [this] { ShowPage(CurrentPage() + 1); });
    connect(new QShortcut(Qt::Key_Home, this), &QShortcut::activated, this, [this] { ShowPage(0); });
    connect(new QShortcut(Qt::Key_End, this), &QShortcut::activated, this, [this] { ShowPage(PageCount() - 1); });
    ui->Preview->installEventFilter(this);
    ui->PreviousPageButton->setToolTip(
        u"Página anterior (Re Pág con la página entera a la vista; Ctrl+Re Pág siempre; Inicio: la primera)"_s);
    ui->NextPageButton->setToolTip(
        u"Página siguiente (Av Pág con la página entera a la vista; Ctrl+Av Pág siempre; Fin: la última)"_s);
    UpdatePageControls();
}

// Defined here because deleting the Ui::TForm2 held by the unique_ptr needs its complete type,
// which only ui_report_window.h provides.
TForm2::~TForm2() = default;

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // Only a fitted page is turned by these keys. Once zoomed, the event passes on and the scroll
    // area scrolls.
    if (watched == ui->Preview && event->type() == QEvent::KeyPress && ui->Preview->Fitting()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
            ShowPage(CurrentPage() + (key->key() == Qt::Key_PageDown ? 1 : -1));
            // Stops the event here, so that the preview does not scroll as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Keys no control took (the focus on a button): the preview's own, as if it had the focus.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // A fresh event with the same key, offered to the filter first to turn the page. If the
        // filter declines, the preview receives it and scrolls.
        QKeyEvent again(event->type(), event->key(), event->modifiers());
        if (!eventFilter(ui->Preview, &again))
            QCoreApplication::sendEvent(ui->Preview, &again);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm2::SetReport(std::unique_ptr<TPatientReport> AReport)
{
    // This destroys the previous report, to whose page the preview still points until AdoptSheet
    // runs below. Nothing may lay out or paint the preview in between.
    FReport = std::move(AReport);
    if (!FReport->FileName().isEmpty())
        ui->SaveDialog1->SetFileName(FReport->FileName());
    AdoptSheet();
    UpdatePageControls();
}

void TForm2::AdoptSheet()
{
    // The sheet goes with the window, hidden: the page is what prints, and the window shows it
    // through the preview, never the page itself.
    QWidget* holder = FReport->Page().parentWidget();
    // The page's parent is moved rather than the page, which keeps its place inside it. The page
    // must therefore have a parent, as the pointer is used unchecked.
    holder->setParent(this);
    holder->hide();
    ui->Preview->SetPage(&FReport->Page());
}

void TForm2::AddPage(TPageBody ABody)
{
    FReport->AddPage(std::move(ABody));
    UpdatePageControls();
}

void TForm2::ShowPage(int AIndex)
{
    FReport->ShowPage(AIndex);
    UpdatePageControls();
}

void TForm2::ForEachPage(const std::function<void(int AIndex)>& AVisit, int AFirst, int ALast)
{
    // Indices count from 0 and the last one is included. The visits change what the page widget
    // holds, so the controls are brought up to date afterwards.
    FReport->ForEachPage(AVisit, AFirst, ALast);
    UpdatePageControls();
}

void TForm2::UpdatePageControls()
{
    const int count = PageCount();
    // A report without a current page is shown as "Página 1 de 1", and the page controls stay
    // hidden until there are two pages.
    const int current = std::max(0, CurrentPage());
    ui->PageLabel->setText(u"Página %1 de %2"_s.arg(current + 1).arg(std::max(1, count)));
    for (QWidget* control : {static_cast<QWidget*>(ui->PreviousPageButton), static_cast<QWidget*>(ui->PageLabel),
                             static_cast<QWidget*>(ui->NextPageButton)})
        control->setVisible(count > 1);
    ui->PreviousPageButton->setEnabled(current > 0);
    ui->NextPageButton->setEnabled(current + 1 < count);
    // The preview still has the same page pointer after a turn, so nothing else would tell it that
    // the content changed.
    ui->Preview->widget()->update();
}

void TForm2::Button1Click()
{
    if (!ui->SaveDialog1->Execute(this))
        return;
    const QString path = ui->SaveDialog1->FileName();
    TPReport& report = FReport->Driver();
    // The file name has to be set before BeginDoc, as the driver writes while it prints.
    report.SetFileName(path.toStdString());
    report.BeginDoc();
    // A long report is written while it prints, so a full disk may show up at any page.
    try {
        // Each visit has the report put the next page on the one widget, which is why every Print
        // gets the same pointer.
        ForEachPage([&](int) { report.Print(&FReport->Page()); });
        report.EndDoc();
    } catch (const EFileError& error) {
        // Thrown again with a text the user can act on. ShowSaved is then not reached, so the bar
        // never announces a file whose writing failed.
        throw EError(SaveFailureText(path, error.FileError(), QString::fromStdString(error.Message())).toStdString());
    }
    ShowSaved(path);
}

void TForm2::ShowSaved(const QString& APath)
{
    // Remembered for the button that opens the file, which would otherwise follow a later change
    // of the proposed name.
    FSavedPath = APath;
    const QString text = u"Reporte guardado en %1"_s.arg(QDir::toNativeSeparators(APath));
    ui->SavedLabel->setText(text);
    ui->SavedLabel->setToolTip(text);
    ui->OpenSavedButton->setToolTip(u"Abrir el reporte en el visor de PDF"_s);
    ui->SavedBar->show();
    // The focus now lies on a button, the case in which keyPressEvent passes Page Up and Page Down
    // to the preview.
    ui->OpenSavedButton->setFocus();
}

void TForm2::Button2Click()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The paper the report is laid out for (A4 or Letter) with the printer's own margins, onto
    // which the page is scaled a little; the original layout's paper of its own size, without
    // margins, keeps every position of the PDF. The user may still choose other paper.
    const QSizeF size(FReport->Page().width(), FReport->Page().height());
    // The page's units are taken as points: 595 by 842 is recognised as A4. A size near no
    // standard one yields Custom and takes the other branch.
    if (const QPageSize::PageSizeId id = QPageSize::id(size, QPageSize::Point, QPageSize::FuzzyMatch);
        id != QPageSize::Custom) {
        printer.setPageSize(QPageSize(id));
    } else {
        printer.setPageSize(QPageSize(size, QPageSize::Point, windowTitle(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    if (!Dialogs().SetupPrinter(this, printer, PageCount()))
        return;
    PrintOnto(printer);
}

void TForm2::PrintOnto(QPrinter& APrinter)
{
    int first = 0;
    int last = PageCount() - 1;
    // The printer counts pages from 1, the report from 0, and a fromPage of 0 means that no range
    // was given. Pages 2 to 9 of a report of five become the indices 1 to 4.
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        first = APrinter.fromPage() - 1;
        last = std::min(last, APrinter.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw EError("No se pudo empezar a imprimir: la impresora elegida no responde.");
    TPRPage* page = &FReport->Page();
    // Only the size of the printable area is used, because the painter's origin already lies at
    // its corner.
    const QRect paper(QPoint(0, 0), APrinter.pageLayout().paintRectPixels(APrinter.resolution()).size());
    // The smaller ratio lets the whole page fit without distortion: 4760 by 6736 pixels for a page
    // of 595 by 842 gives 8 both ways.
    const double scale = std::min(paper.width() / static_cast<double>(page->width()),
                                  paper.height() / static_cast<double>(page->height()));
    bool firstSheet = true;
    ForEachPage(
        [&](int) {
            // Beginning the painter has already opened the first sheet; asking for one there too
            // would put a blank page in front.
            if (!firstSheet && !APrinter.newPage())
                throw EError("No se pudo pasar a la página siguiente de la impresora.");
            firstSheet = false;
            // Each page starts again from the unscaled state; without this a scale of 8 would be
            // 64 on the second sheet.
            painter.save();
            // Shares the space left over evenly between both sides, in printer pixels and
            // therefore before the scaling.
            painter.translate((paper.width() - page->width() * scale) / 2, (paper.height() - page->height() * scale) / 2);
            painter.scale(scale, scale);
            page->PaintPrinted(painter);
            painter.restore();
        },
        first, last);
    painter.end();
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CentreOnFirstShow(*this, FCentred);
}

QString SaveFailureText(const QString& APath, int AFileError, const QString& ASystemReason)
{
    // The error code is looked at first, and then the file system is asked what stands in the way.
    // The tests run from the specific to the general, and the first that applies gives the
    // message.
    const QFileInfo file(APath);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (AFileError == QFileDevice::ResourceError)
        return u"No se pudo guardar «%1»: el disco está lleno. Libere espacio o guarde el reporte en otra carpeta."_s.arg(
            shown);
    // Comes before the permission test, because a missing folder is not writable either and would
    // be reported as a lack of permission.
    if (!QFileInfo(file.absolutePath()).isDir())
        return u"No se pudo guardar «%1»: la carpeta «%2» no existe."_s.arg(shown, folder);
    if (file.isDir())
        return u"No se pudo guardar «%1»: ya hay una carpeta con ese nombre."_s.arg(shown);
    // An existing file is judged by its own permission, a new one by that of the folder it would
    // be created in.
    if (file.exists() ? !file.isWritable() : !QFileInfo(file.absolutePath()).isWritable())
        return u"No se pudo guardar «%1»: no tiene permiso para escribir ahí. Elija otra carpeta."_s.arg(shown);
    // No known cause fits, so the system's own words are passed on.
    return u"No se pudo guardar «%1».\nEl sistema respondió: %2"_s.arg(shown, ASystemReason);
}
