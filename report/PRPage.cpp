/*
 * Lays out, previews and prints a report page made of nested panels. Aligned children are docked
 * inside the margins whenever the page is resized, a margin changes or a print starts. Printing
 * sizes the PDF page, runs the page's event and then hands each direct child panel its rectangle;
 * the on-screen rendering of the printed result walks the same panels without the event. The
 * design preview instead draws a grid with ruler numbers and the page's name.
 */
#include "PRPage.h"

#include "PRCanvas.h"
#include "PdfCanvas.h"
#include "PdfDoc.h"
#include "PdfErrors.h"
#include "PdfFonts.h"

#include <QPainter>
#include <QVarLengthArray>

#include <array>
#include <cmath>

TRect BoundsRect(const QWidget* widget)
{
    // Relative to the widget's parent. Right and Bottom lie one past the last pixel, unlike
    // QRect::right() and bottom(), so Right - Left is the full width.
    const QRect g = widget->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

int PRRound(double value)
{
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

void PaintGrid(QPainter& Canvas, int AWidth, int AHeight, int OffsetX, int OffsetY)
{
    // The pen is set for each line because solid and dotted lines alternate.
    auto setPen = [&Canvas](bool flg) {
        QPen pen(PRColor(LINE_COLOR));
        pen.setStyle(flg ? Qt::SolidLine : Qt::DotLine);
        Canvas.setPen(pen);
    };
    // Lines of even index are whole centimetres (solid); the ones between them are dotted.
    auto position = [](int k, int offset) { return static_cast<int>(k * LINE_PITCH / 20.0) - offset; };

    bool flag = true;
    // Each position is computed from k, so truncation does not add up: 0, 18, 37, 56. Lines at or
    // before the edge are skipped but still flip the flag, which keeps the pattern in step: with
    // an offset of 20, k = 1 falls at -2 and k = 2 is drawn solid at 17.
    for (int k = 0, pos = -OffsetX; pos < AWidth; pos = position(++k, OffsetX), flag = !flag) {
        if (pos > 0) {
            setPen(flag);
            Canvas.drawLine(pos, 0, pos, AHeight - 1);
        }
    }
    flag = true;
    for (int k = 0, pos = -OffsetY; pos < AHeight; pos = position(++k, OffsetY), flag = !flag) {
        if (pos > 0) {
            setPen(flag);
            Canvas.drawLine(0, pos, AWidth - 1, pos);
        }
    }
}

namespace {

// Panels and items each have their own Align without a common base for it; other widgets count as
// unaligned and stay where they are.
TAlign AlignOf(const QWidget* child)
{
    if (auto panel = qobject_cast<const TPRPanel*>(child))
        return panel->Align();
    if (auto item = qobject_cast<const TPRItem*>(child))
        return item->Align();
    return alNone;
}

} // namespace

void AlignReportChildren(QWidget* AParent, TRect ARect)
{
    // Every print realigns the page, and most children are placed freely: their alignment is
    // looked up once, and a container without aligned children is done at once.
    struct TAligned {
        QWidget* Child;
        TAlign Align;
    };
    QVarLengthArray<TAligned, 8> aligned;
    for (QObject* object : AParent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (const TAlign align = child ? AlignOf(child) : alNone; align != alNone)
            aligned.append({child, align});
    }
    // Each docked child takes its strip from ARect before the next is placed. In 600 x 800, a top
    // child 50 high and a left child 100 wide leave the client 500 x 750 at (100, 50). Children
    // with the same alignment dock in child order.
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (const auto& [child, align] : aligned) {
            if (align != pass)
                continue;
            // Once earlier children have used up the space, later ones get size 0 instead of a
            // negative one.
            const int w = std::max(0, ARect.Width());
            const int h = std::max(0, ARect.Height());
            switch (pass) {
            case alTop:
                child->setGeometry(ARect.Left, ARect.Top, w, child->height());
                ARect.Top += child->height();
                break;
            case alBottom:
                child->setGeometry(ARect.Left, ARect.Bottom - child->height(), w, child->height());
                ARect.Bottom -= child->height();
                break;
            case alLeft:
                child->setGeometry(ARect.Left, ARect.Top, child->width(), h);
                ARect.Left += child->width();
                break;
            case alRight:
                child->setGeometry(ARect.Right - child->width(), ARect.Top, child->width(), h);
                ARect.Right -= child->width();
                break;
            case alClient:
                // ARect is not reduced here, so several client children get the same rectangle and
                // overlap.
                child->setGeometry(ARect.Left, ARect.Top, w, h);
                break;
            case alNone:
                break;
            }
        }
    }
}

TPRPage::TPRPage(QWidget* AOwner) : QWidget(AOwner)
{
    resize(596, 842);
    // Registering the fonts is idempotent; the measuring document needs them at once.
    PdfRegisterStandardFonts();
    FDoc = std::make_unique<TPdfDoc>();
    FDoc->SetVirtualMode();
}

// Defined here because the header only forward-declares TPdfDoc, and the unique_ptr needs the
// complete type to delete it.
TPRPage::~TPRPage() = default;

void TPRPage::Print(TPRCanvas* ACanvas)
{
    TPdfCanvas* pdfCanvas = ACanvas->RequirePdfCanvas("Print");
    // A page that was never shown has had no resize events, so its aligned children may not be
    // in place yet; the toolkit would have placed them before showing, so place them now.
    Realign();
    // The search covers all nested levels, so panels inside panels are placed too.
    for (TPRPanel* panel : findChildren<TPRPanel*>())
        panel->Realign();

    // Must match the page widget: items such as TPRImage flip their y coordinates by the widget's
    // height.
    pdfCanvas->SetPageHeight(height());
    pdfCanvas->SetPageWidth(width());
    // Runs before the child list is taken, so panels the handler adds to the page or removes from
    // it are respected in this print. Alignment is already done by then.
    if (OnPrintPage)
        OnPrintPage(this, ACanvas);
    // The margins shift nothing: a panel prints at its own position on the page.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Only panels are printed from here; other direct children are passed over.
        if (auto panel = qobject_cast<TPRPanel*>(child))
            panel->Print(ACanvas, BoundsRect(panel));
    }
}

// Neither realigns nor calls OnPrintPage, so the panels appear where they currently stand.
void TPRPage::PaintPrinted(QPainter& Canvas)
{
    Canvas.fillRect(QRectF(0, 0, width(), height()), Qt::white);
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto panel = qobject_cast<TPRPanel*>(child))
            panel->PaintPrinted(Canvas, BoundsRect(panel));
    }
}

void TPRPage::SetMargin(int& AMargin, int Value)
{
    // Out-of-range values are ignored silently. The limit is half the current width for all four
    // margins, top and bottom included: a page 596 wide accepts up to 297. Later resizes do not
    // check again.
    if (Value == AMargin || Value < 0 || Value >= width() / 2)
        return;
    AMargin = Value;
    Realign();
}

void TPRPage::SetMarginTop(int Value) { SetMargin(FMarginTop, Value); }
void TPRPage::SetMarginLeft(int Value) { SetMargin(FMarginLeft, Value); }
void TPRPage::SetMarginRight(int Value) { SetMargin(FMarginRight, Value); }
void TPRPage::SetMarginBottom(int Value) { SetMargin(FMarginBottom, Value); }

void TPRPage::AlignControls(QWidget*, TRect ARect)
{
    // With the default margins of 32, a 596 x 842 page leaves (32, 32) to (564, 810) for its
    // children.
    ARect = {ARect.Left + FMarginLeft, ARect.Top + FMarginTop, ARect.Right - FMarginRight,
             ARect.Bottom - FMarginBottom};
    AlignReportChildren(this, ARect);
}

void TPRPage::resizeEvent(QResizeEvent*)
{
    Realign();
}

void TPRPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

void TPRPage::Paint(QPainter& Canvas)
{
    Canvas.fillRect(rect(), Qt::white);
    PaintGrid(Canvas, width() - 1, height() - 1, 0, 0);

    QFont rulerFont = font();
    rulerFont.setPointSize(8);
    Canvas.setFont(rulerFont);
    Canvas.setPen(PRColor(LINE_COLOR));
    const int ascent = Canvas.fontMetrics().ascent();
    // Twice the grid's step, so the numbers sit at the solid lines: 0, 37, 75.
    auto position = [](int k) { return static_cast<int>(k * LINE_PITCH / 10.0); };
    for (int k = 0, pos = 0; pos < width(); pos = position(++k))
        Canvas.drawText(pos + 1, 1 + ascent, QString::number(k));
    for (int k = 0, pos = 0; pos < height(); pos = position(++k))
        Canvas.drawText(1, pos + 1 + ascent, QString::number(k));

    // Back to the widget's own font and text colour after the ruler.
    Canvas.setFont(font());
    Canvas.setPen(palette().color(QPalette::WindowText));
    Canvas.drawText(4, 4 + Canvas.fontMetrics().ascent(), objectName());
}
