/*
 * Keeps the widget tree of a report: panels sit on pages or on other panels, and items sit on
 * panels. Output walks that tree downwards, adding the origin of the rectangle received to each
 * child's bounds; Print writes to a TPRCanvas and PaintPrinted to a QPainter. A grid panel owns
 * one child panel, the designed cell, and outputs it again for each row and column. Widgets
 * parented to the grid itself are moved into that cell, so the grid adopts waiting children before
 * it aligns, prints or paints. Reparenting goes through MoveToParent, and a change of alignment
 * makes the parent realign.
 */
#include "PRPage.h"

#include "PRCanvas.h"
#include "PdfErrors.h"

#include <QChildEvent>
#include <QPainter>

namespace {

// Reparents a report control the way the toolkit would: it keeps its position and stays visible
// unless it was hidden on purpose, and an aligned control takes its place in the new parent.
void MoveToParent(QWidget* AControl, QWidget* AParent, TAlign AAlign)
{
    // Both attributes must be read before setParent, which hides the widget itself. A control that
    // was never shown is hidden too, but without the explicit flag, so it still gets shown below.
    const bool explicitlyHidden =
        AControl->testAttribute(Qt::WA_WState_ExplicitShowHide) && AControl->testAttribute(Qt::WA_WState_Hidden);
    // setParent moves the widget to (0, 0) of its new parent, so the position is saved here and
    // put back afterwards.
    const QPoint position = AControl->pos();
    AControl->setParent(AParent);
    AControl->move(position);
    // Without a parent the control stays hidden; showing it would open it as a window of its own.
    if (AParent && !explicitlyHidden)
        AControl->show();
    if (AAlign == alNone || !AParent)
        return;
    if (auto page = qobject_cast<TPRPage*>(AParent))
        page->Realign();
    else if (auto panel = qobject_cast<TPRPanel*>(AParent))
        panel->Realign();
}

// Does nothing when the control has no parent or the parent is neither a page nor a panel, because
// both casts then give null.
void RealignParentOf(QWidget* AControl)
{
    if (auto page = qobject_cast<TPRPage*>(AControl->parentWidget()))
        page->Realign();
    else if (auto panel = qobject_cast<TPRPanel*>(AControl->parentWidget()))
        panel->Realign();
}

} // namespace

void DrawDottedOutline(QPainter& Canvas, int AWidth, int AHeight, std::uint32_t AColor)
{
    // A pen of width 0 is cosmetic: it stays one pixel wide under any scaling of the painter.
    Canvas.setPen(QPen(PRColor(AColor), 0, Qt::DotLine));
    // The far corners are one pixel inside the size, so a 185 by 100 panel gets corners at 184 and
    // 99. The first point is repeated to close the line.
    const QPoint outline[] = {{0, 0}, {AWidth - 1, 0}, {AWidth - 1, AHeight - 1}, {0, AHeight - 1}, {0, 0}};
    Canvas.drawPolyline(outline, 5);
}

// ---------------------------------------------------------------------------------------------
// TPRPanel

TPRPanel::TPRPanel(QWidget* AOwner) : QWidget(AOwner)
{
    resize(185, 100);
    setBackgroundRole(QPalette::Base);
}

// Climbs through nested panels until a page is found; null means the chain ends at another kind of
// widget or at no parent.
TPRPage* TPRPanel::GetPage() const
{
    if (auto page = qobject_cast<TPRPage*>(parentWidget()))
        return page;
    if (auto panel = qobject_cast<TPRPanel*>(parentWidget()))
        return panel->GetPage();
    return nullptr;
}

// Adds up the positions of the nested panels on the way to the outermost one. Paint reads Left and
// Top from it: a panel at (10, 20) on a panel at (30, 40) gives (40, 60).
TRect TPRPanel::GetAbsoluteRect() const
{
    if (auto panel = qobject_cast<TPRPanel*>(parentWidget()))
        return panel->GetAbsoluteRect().Offset(x(), y());
    return BoundsRect(this);
}

void TPRPanel::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    // Direct children only: nested panels recurse by themselves, so a deep search would print
    // their items twice, the second time at the wrong offset.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Child bounds are relative to this panel. With ARect starting at (100, 50), a child at
        // (10, 20) goes to (110, 70).
        const TRect rect = BoundsRect(child).Offset(ARect.Left, ARect.Top);
        if (auto panel = qobject_cast<TPRPanel*>(child))
            panel->Print(ACanvas, rect);
        else if (auto item = qobject_cast<TPRItem*>(child); item && item->Printable())
            item->Print(ACanvas, rect);
    }
}

// Follows the same walk as Print, but has the items draw themselves through PaintContent. Widgets
// that are neither panels nor printable items are passed over.
void TPRPanel::PaintPrinted(QPainter& Canvas, const TRect& ARect)
{
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const TRect rect = BoundsRect(child).Offset(ARect.Left, ARect.Top);
        if (auto panel = qobject_cast<TPRPanel*>(child)) {
            panel->PaintPrinted(Canvas, rect);
            continue;
        }
        auto item = qobject_cast<TPRItem*>(child);
        if (!item || !item->Printable())
            continue;
        // Items that lie wholly outside the region being painted cost nothing.
        const QRectF pageRect(rect.Left, rect.Top, rect.Width(), rect.Height());
        // hasClipping is asked first because the clip bounds are empty without a clip, and then
        // each item would be skipped. The test must also come before the translation, while both
        // rectangles use the same coordinates.
        if (Canvas.hasClipping() && !Canvas.clipBoundingRect().intersects(pageRect))
            continue;
        // The saved state undoes the translation and also any pen, brush or font the item sets, so
        // the next child starts from the same origin.
        Canvas.save();
        Canvas.translate(rect.Left, rect.Top);
        item->PaintContent(Canvas);
        Canvas.restore();
    }
}

void TPRPanel::SetAlign(TAlign Value)
{
    // Values outside alNone to alClient are ignored without an error, and an unchanged value
    // causes no new layout.
    if (Value == FAlign || Value < alNone || Value > alClient)
        return;
    FAlign = Value;
    RealignParentOf(this);
}

void TPRPanel::AlignControls(QWidget*, TRect ARect)
{
    AlignReportChildren(this, ARect);
}

void TPRPanel::resizeEvent(QResizeEvent*)
{
    Realign();
}

void TPRPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

void TPRPanel::Paint(QPainter& Canvas)
{
    Canvas.fillRect(0, 0, width(), height(), Qt::white);
    const TRect absolute = GetAbsoluteRect();
    PaintGrid(Canvas, width() - 1, height() - 1, absolute.Left, absolute.Top);
    Canvas.setPen(palette().color(QPalette::WindowText));
    // drawText takes a baseline, so the ascent is added to keep the top of the name two pixels
    // below the edge.
    Canvas.drawText(2, 2 + Canvas.fontMetrics().ascent(), objectName());
    DrawDottedOutline(Canvas, width(), height(), 0x008000);
}

// Checks the parent before touching anything, so a refused parent leaves the panel where it was. A
// null parent is accepted and detaches the panel. ARedirectToCell sends the panel into a grid's
// cell instead of onto the grid itself.
void TPRPanel::PlaceOn(QWidget* AParent, bool ARedirectToCell)
{
    if (AParent && !qobject_cast<TPRPanel*>(AParent) && !qobject_cast<TPRPage*>(AParent))
        throw EError(std::string("TPRPage can not set on ") + AParent->metaObject()->className());
    if (auto grid = qobject_cast<TPRGridPanel*>(AParent); grid && ARedirectToCell)
        AParent = grid->GetChildParent();
    MoveToParent(this, AParent, FAlign);
}

// ---------------------------------------------------------------------------------------------
// TPRLayoutPanel

TPRLayoutPanel::TPRLayoutPanel(QWidget* AOwner) : TPRPanel(nullptr)
{
    // The base gets no parent, so that placement passes through PlaceOn with its type check and
    // its redirection to a grid's cell.
    SetParent(AOwner);
}

void TPRLayoutPanel::SetParent(QWidget* AParent)
{
    PlaceOn(AParent, true);
}

void TPRLayoutPanel::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    if (BeforePrint)
        BeforePrint(this, ACanvas, ARect);
    TPRPanel::Print(ACanvas, ARect);
    if (AfterPrint)
        AfterPrint(this, ACanvas, ARect);
}

// ---------------------------------------------------------------------------------------------
// TPRGridPanel

TPRGridPanel::TPRGridPanel(QWidget* AOwner) : TPRPanel(nullptr)
{
    // The cell must exist before SetParent, since aligning the grid lays out this panel. With
    // alClient it fills the area that AlignControls leaves, which is the first cell only.
    FChildPanel = new TPRChildPanel(this);
    FChildPanel->setObjectName(QStringLiteral("ChildPanel"));
    FChildPanel->SetAlign(alClient);
    Realign();
    SetParent(AOwner);
}

void TPRGridPanel::SetParent(QWidget* AParent)
{
    // No redirection here: a grid placed on another grid stays its direct child, and AdoptChildren
    // leaves it there too.
    PlaceOn(AParent, false);
}

TPRChildPanel* TPRGridPanel::GetChildParent()
{
    AdoptChildren();
    return FChildPanel;
}

QList<QWidget*> TPRGridPanel::GetChildren()
{
    AdoptChildren();
    return FChildPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

void TPRGridPanel::childEvent(QChildEvent* event)
{
    TPRPanel::childEvent(event);
    // A widget given the grid panel as parent (for example by generated form code) is only
    // half built when this arrives, so it moves to the designed cell a moment later; printing,
    // painting and alignment catch up first if that moment has not come yet.
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType() && !FAdoptPending) {
        FAdoptPending = true;
        // One queued call serves all children added before it runs, as the flag stays set until
        // AdoptChildren clears it. Qt drops the call if the panel is destroyed first.
        QMetaObject::invokeMethod(this, &TPRGridPanel::AdoptChildren, Qt::QueuedConnection);
    }
}

// Can be called at any time and repeatedly: with nothing to move it changes nothing, so a queued
// call arriving after a direct one does no harm.
void TPRGridPanel::AdoptChildren()
{
    FAdoptPending = false;
    // The child panel's own arrival is reported while it is still being constructed, before the
    // pointer is set.
    if (!FChildPanel)
        return;
    bool moved = false;
    // This list is a copy, so moving children away does not disturb the loop.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // A grid panel placed on a grid panel stays where it was put.
        if (child == FChildPanel || qobject_cast<TPRGridPanel*>(child))
            continue;
        // alNone holds back the layout for each child; a single Realign after the loop covers them
        // all.
        MoveToParent(child, FChildPanel, alNone);
        moved = true;
    }
    if (moved)
        FChildPanel->Realign(); // aligned newcomers take their place in the cell
}

void TPRGridPanel::AlignControls(QWidget*, TRect ARect)
{
    AdoptChildren();
    // ARect is a copy cut down to the first cell. With two columns, 0 to 185 becomes 0 to 92.
    if (FColCount > 1)
        ARect.Right = (ARect.Right - ARect.Left) / FColCount + ARect.Left;
    if (FRowCount > 1)
        ARect.Bottom = (ARect.Bottom - ARect.Top) / FRowCount + ARect.Top;
    AlignReportChildren(this, ARect);
}

void TPRGridPanel::SetColCount(int Value)
{
    if (Value == FColCount)
        return;
    // The count is a divisor in layout and painting, so it must be at least 1.
    if (Value < 1)
        throw EError("invalid colcount");
    FColCount = Value;
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (width() / Value < 10)
        throw EError("invalid colcount");
    Realign();
    update();
}

void TPRGridPanel::SetRowCount(int Value)
{
    if (Value == FRowCount)
        return;
    if (Value < 1)
        throw EError("invalid rowcount=" + std::to_string(Value));
    FRowCount = Value;
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (height() / Value < 10)
        throw EError("invalid rowcount=" + std::to_string(Value));
    Realign();
    update();
}

void TPRGridPanel::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    AdoptChildren();
    if (BeforePrint)
        BeforePrint(this, ACanvas, ARect);
    // The direction fixes the order in which the cell handlers fire. For a 2 by 2 grid, pdVert
    // gives (column, row) as (0,0), (0,1), (1,0), (1,1); otherwise the columns run fastest.
    if (FPrintDirection == pdVert) {
        for (int col = 0; col < FColCount; ++col)
            for (int row = 0; row < FRowCount; ++row)
                PrintSubPanel(ACanvas, ARect, col, row);
    } else {
        for (int row = 0; row < FRowCount; ++row)
            for (int col = 0; col < FColCount; ++col)
                PrintSubPanel(ACanvas, ARect, col, row);
    }
    if (AfterPrint)
        AfterPrint(this, ACanvas, ARect);
}

// Repeats the designed cell row by row as it stands, without calling the print handlers.
void TPRGridPanel::PaintPrinted(QPainter& Canvas, const TRect& ARect)
{
    AdoptChildren();
    for (int row = 0; row < FRowCount; ++row) {
        for (int col = 0; col < FColCount; ++col) {
            // Each offset comes from the full width, so rounding does not add up: 185 in three
            // columns gives 0, 61 and 123, not 122.
            const int offsetX = static_cast<int>(col * width() / static_cast<double>(FColCount));
            const int offsetY = static_cast<int>(row * height() / static_cast<double>(FRowCount));
            const TRect cell{ARect.Left + offsetX, ARect.Top + offsetY, ARect.Left + offsetX + FChildPanel->width(),
                             ARect.Top + offsetY + FChildPanel->height()};
            FChildPanel->PaintPrinted(Canvas, cell);
        }
    }
}

// All cells print the same child panel, so what BeforePrintChild changes in it appears in this
// cell and remains for the next ones unless changed again.
void TPRGridPanel::PrintSubPanel(TPRCanvas* ACanvas, const TRect& ARect, int ACol, int ARow)
{
    const int offsetX = static_cast<int>(ACol * width() / static_cast<double>(FColCount));
    const int offsetY = static_cast<int>(ARow * height() / static_cast<double>(FRowCount));
    TRect cell;
    cell.Left = ARect.Left + offsetX;
    cell.Top = ARect.Top + offsetY;
    cell.Right = cell.Left + FChildPanel->width();
    cell.Bottom = cell.Top + FChildPanel->height();
    if (BeforePrintChild)
        BeforePrintChild(this, ACanvas, ACol, ARow, cell);
    FChildPanel->Print(ACanvas, cell);
    if (AfterPrintChild)
        AfterPrintChild(this, ACanvas, ACol, ARow, cell);
}

void TPRGridPanel::Paint(QPainter& Canvas)
{
    AdoptChildren();
    const int w = width();
    const int h = height();
    // With several cells the whole area is tinted first, then the first cell is whitened, as it
    // alone holds controls.
    if (FColCount > 1 || FRowCount > 1)
        Canvas.fillRect(rect(), PRColor(PROTECT_AREA_COLOR));
    Canvas.fillRect(0, 0, static_cast<int>(w / static_cast<double>(FColCount)),
                    static_cast<int>(h / static_cast<double>(FRowCount)), Qt::white);
    const TRect absolute = GetAbsoluteRect();
    PaintGrid(Canvas, w, h, absolute.Left, absolute.Top);

    Canvas.setPen(QPen(PRColor(0xFF0000), 0, Qt::DotLine));
    for (int i = 0; i <= FRowCount; ++i) {
        int y = static_cast<int>(i * h / static_cast<double>(FRowCount));
        // The last line would fall just outside the widget, so it is pulled in by one pixel.
        if (y == h)
            y = h - 1;
        Canvas.drawLine(0, y, w, y);
    }
    for (int i = 0; i <= FColCount; ++i) {
        int x = static_cast<int>(i * w / static_cast<double>(FColCount));
        if (x == w)
            x = w - 1;
        Canvas.drawLine(x, 0, x, h);
    }
    FChildPanel->update();
}

// ---------------------------------------------------------------------------------------------
// TPRItem

TPRItem::TPRItem(QWidget* AOwner) : QWidget(nullptr)
{
    resize(100, 30);
    SetParent(AOwner);
}

void TPRItem::SetParent(QWidget* AParent)
{
    // Unlike panels, items are not accepted directly on a page. The check runs before the move,
    // and null detaches the item.
    if (AParent && !qobject_cast<TPRPanel*>(AParent))
        throw EError("this component must set on TPRPanel");
    if (auto grid = qobject_cast<TPRGridPanel*>(AParent))
        AParent = grid->GetChildParent();
    MoveToParent(this, AParent, FAlign);
}

void TPRItem::Print(TPRCanvas*, const TRect&) {}

TPRPage* TPRItem::GetPage() const
{
    auto panel = qobject_cast<TPRPanel*>(parentWidget());
    return panel ? panel->GetPage() : nullptr;
}

// Null while the item is not on a page, so callers must test the result.
TPdfDoc* TPRItem::GetInternalDoc() const
{
    TPRPage* page = GetPage();
    return page ? page->InternalDoc() : nullptr;
}

void TPRItem::SetAlign(TAlign Value)
{
    if (Value == FAlign || Value < alNone || Value > alClient)
        return;
    FAlign = Value;
    RealignParentOf(this);
}

void TPRItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

void TPRItem::Paint(QPainter& Canvas)
{
    // Screen painting and PaintPrinted share PaintContent, so both show the same content unless a
    // class overrides Paint.
    PaintContent(Canvas);
}

void TPRItem::PaintContent(QPainter&) {}
