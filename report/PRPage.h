// The containers of a report page and the common base of everything that prints on it.
#pragma once

#include "PRTypes.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class TPdfDoc;
class TPRCanvas;
class TPRPage;
class TPRPanel;
class TPRChildPanel;

// Preview grid: a line every LINE_PITCH/20 pixels, a ruler number every LINE_PITCH/10
// (one centimetre on a 96 dpi screen).
inline constexpr int LINE_PITCH = 378;
inline constexpr std::uint32_t LINE_COLOR = 0xC0C0C0;
inline constexpr std::uint32_t PROTECT_AREA_COLOR = 0xEFEFEF;

using TPRPrintPageEvent = std::function<void(TPRPage* Sender, TPRCanvas* ACanvas)>;
using TPRPrintPanelEvent = std::function<void(TPRPanel* Sender, TPRCanvas* ACanvas, const TRect& Rect)>;
using TPRPrintChildPanelEvent =
    std::function<void(TPRPanel* Sender, TPRCanvas* ACanvas, int ACol, int ARow, const TRect& Rect)>;

// Draws the preview grid; the offsets continue the page's grid inside a nested panel.
void PaintGrid(QPainter& Canvas, int AWidth, int AHeight, int OffsetX, int OffsetY);

// The dotted outline of a component's preview, in a colour of the form 0x00BBGGRR.
void DrawDottedOutline(QPainter& Canvas, int AWidth, int AHeight, std::uint32_t AColor);

// Places the aligned children (Align other than alNone) of a report container inside ARect,
// in the toolkit's order: top, bottom, left, right, then client.
void AlignReportChildren(QWidget* AParent, TRect ARect);

// One report page: a sheet with a centimetre grid on screen, one PDF page when printed.
class TPRPage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MarginTop READ MarginTop WRITE SetMarginTop)
    Q_PROPERTY(int MarginLeft READ MarginLeft WRITE SetMarginLeft)
    Q_PROPERTY(int MarginRight READ MarginRight WRITE SetMarginRight)
    Q_PROPERTY(int MarginBottom READ MarginBottom WRITE SetMarginBottom)

public:
    explicit TPRPage(QWidget* AOwner = nullptr);
    ~TPRPage() override;

    // Prints the page onto the PDF page that ACanvas currently draws on.
    void Print(TPRCanvas* ACanvas);

    int MarginTop() const { return FMarginTop; }
    int MarginLeft() const { return FMarginLeft; }
    int MarginRight() const { return FMarginRight; }
    int MarginBottom() const { return FMarginBottom; }
    void SetMarginTop(int Value);
    void SetMarginLeft(int Value);
    void SetMarginRight(int Value);
    void SetMarginBottom(int Value);

    // The page's own virtual-mode document, used only to measure text for the preview.
    TPdfDoc* InternalDoc() const { return FDoc.get(); }

    // Paints the page as it prints: white paper and what its printable items draw, without the
    // grid, names and outlines of the design preview. Canvas is in page coordinates (one unit per
    // point, origin top left); only items that meet its clip region are painted.
    void PaintPrinted(QPainter& Canvas);

    // Places the aligned children inside ARect narrowed by the margins.
    virtual void AlignControls(QWidget* AControl, TRect ARect);
    void Realign() { AlignControls(nullptr, {0, 0, width(), height()}); }

    TPRPrintPageEvent OnPrintPage;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void Paint(QPainter& Canvas);

private:
    void SetMargin(int& AMargin, int Value);

    std::unique_ptr<TPdfDoc> FDoc;
    int FMarginTop = 32;
    int FMarginLeft = 32;
    int FMarginRight = 32;
    int FMarginBottom = 32;
};

// Base of all report panels.
class TPRPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)

public:
    // Generated form code names enumerators through the class (TPRPanel::alClient).
    using enum PRTypes::TAlign;

    explicit TPRPanel(QWidget* AOwner = nullptr);

    TPRPage* GetPage() const;
    // Only Left and Top matter: the panel's offset from the page's top left corner.
    TRect GetAbsoluteRect() const;

    // Prints the children; ARect is the panel's own rectangle in page coordinates.
    virtual void Print(TPRCanvas* ACanvas, const TRect& ARect);
    // Paints what Print would print, onto a painter in page coordinates.
    virtual void PaintPrinted(QPainter& Canvas, const TRect& ARect);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    virtual void AlignControls(QWidget* AControl, TRect ARect);
    void Realign() { AlignControls(nullptr, {0, 0, width(), height()}); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void Paint(QPainter& Canvas);
    // The placement rule of the free-form and grid panels.
    void PlaceOn(QWidget* AParent, bool ARedirectToCell);

private:
    TAlign FAlign = alNone;
};

// The designed cell of a grid panel.
class TPRChildPanel : public TPRPanel {
    Q_OBJECT

public:
    explicit TPRChildPanel(QWidget* AOwner = nullptr) : TPRPanel(AOwner) {}
};

// A free-form panel with print events.
class TPRLayoutPanel : public TPRPanel {
    Q_OBJECT

public:
    explicit TPRLayoutPanel(QWidget* AOwner = nullptr);

    // Allowed parents: none, a panel or a page; on a grid panel the panel goes to its cell.
    void SetParent(QWidget* AParent);
    void Print(TPRCanvas* ACanvas, const TRect& ARect) override;

    TPRPrintPanelEvent BeforePrint;
    TPRPrintPanelEvent AfterPrint;
};

// A panel of ColCount x RowCount equal cells; the designed (first) cell prints in every cell.
class TPRGridPanel : public TPRPanel {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(TPrintDirection PrintDirection READ PrintDirection WRITE SetPrintDirection)

public:
    using enum PRTypes::TPrintDirection;

    explicit TPRGridPanel(QWidget* AOwner = nullptr);

    void SetParent(QWidget* AParent);
    void Print(TPRCanvas* ACanvas, const TRect& ARect) override;
    void PaintPrinted(QPainter& Canvas, const TRect& ARect) override;
    void AlignControls(QWidget* AControl, TRect ARect) override;

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    void SetColCount(int Value);
    void SetRowCount(int Value);
    TPrintDirection PrintDirection() const { return FPrintDirection; }
    void SetPrintDirection(TPrintDirection Value)
    {
        if (Value == pdHorz || Value == pdVert)
            FPrintDirection = Value;
    }

    // Children placed on the grid panel belong to its designed cell.
    TPRChildPanel* GetChildParent();
    QList<QWidget*> GetChildren();

    TPRPrintPanelEvent BeforePrint;
    TPRPrintPanelEvent AfterPrint;
    TPRPrintChildPanelEvent BeforePrintChild;
    TPRPrintChildPanelEvent AfterPrintChild;

protected:
    void Paint(QPainter& Canvas) override;
    void childEvent(QChildEvent* event) override;

private:
    void PrintSubPanel(TPRCanvas* ACanvas, const TRect& ARect, int ACol, int ARow);
    // Moves widgets that were given the grid panel itself as parent into the designed cell.
    void AdoptChildren();

    int FColCount = 1;
    int FRowCount = 1;
    TPRChildPanel* FChildPanel = nullptr;
    TPrintDirection FPrintDirection = pdHorz;
    bool FAdoptPending = false;
};

// Base of the printable items.
class TPRItem : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Printable READ Printable WRITE SetPrintable)

public:
    using enum PRTypes::TAlign;

    explicit TPRItem(QWidget* AOwner = nullptr);

    // Allowed parents: none or a panel; on a grid panel the item goes to its cell.
    void SetParent(QWidget* AParent);
    // Draws the item; ARect is its rectangle in page coordinates.
    virtual void Print(TPRCanvas* ACanvas, const TRect& ARect);
    // Paints what the item prints, without the design preview's names and outlines, onto a
    // painter whose origin is the item's top left corner.
    virtual void PaintContent(QPainter& Canvas);

    TPRPage* GetPage() const;
    TPdfDoc* GetInternalDoc() const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool Printable() const { return FPrintable; }
    void SetPrintable(bool Value) { FPrintable = Value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void Paint(QPainter& Canvas);

private:
    TAlign FAlign = alNone;
    bool FPrintable = true;
};
