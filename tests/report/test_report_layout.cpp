// The page, the panels and the print walk: order, coordinates, margins, grid cells, placement.
#include "print_fixture.h"

#include <QCoreApplication>
#include <QPushButton>

#include <vector>

namespace {

using Log = std::vector<std::string>;

// An item that notes when and where it is printed.
class RecordingItem : public TPRItem {
public:
    // The item keeps a reference to the caller's log, so several items can share one list and
    // their order can be compared. The log must be alive whenever the item is printed.
    RecordingItem(QWidget* parent, const char* name, Log& log) : TPRItem(parent), FLog(log)
    {
        setObjectName(QString::fromLatin1(name));
    }
    void Print(TPRCanvas*, const TRect& rect) override
    {
        // The entry is the object name followed by left, top, right and bottom as the walk passes
        // them in, which are page coordinates and not positions inside the parent.
        FLog.push_back(objectName().toStdString() + " " + std::to_string(rect.Left) + "," +
                       std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," +
                       std::to_string(rect.Bottom));
    }

private:
    Log& FLog;
};

// The dotted preview outline is the free function of the page header. The page once also
// declared a member of that name without ever defining it: code calling it would compile and
// then fail to link.
template <class Page>
constexpr bool HasOutlineMember = requires(Page& page, QPainter& painter) { page.DrawDottedOutline(painter, 1, 1, 0u); };
// Page is a template parameter, so a call that doesn't compile makes the requires expression false
// instead of stopping the build. Declaring such a member again would trip this assertion.
static_assert(!HasOutlineMember<TPRPage>);

} // namespace

TEST(ReportPrintWalk, VisitsPanelsAndPrintableItemsInChildOrderAfterThePageEvent)
{
    TPRPage page;
    Log log;
    page.OnPrintPage = [&](TPRPage* sender, TPRCanvas*) {
        EXPECT_EQ(sender, &page);
        log.push_back("page");
    };
    new QPushButton(QStringLiteral("&Crear PDF"), &page); // on screen only, never printed
    auto* outer = new TPRLayoutPanel(&page);
    outer->setGeometry(48, 16, 600, 600);
    outer->BeforePrint = [&](TPRPanel*, TPRCanvas*, const TRect& r) {
        log.push_back("before " + std::to_string(r.Left) + "," + std::to_string(r.Top));
    };
    outer->AfterPrint = [&](TPRPanel*, TPRCanvas*, const TRect&) { log.push_back("after"); };
    (new RecordingItem(outer, "first", log))->setGeometry(48, 24, 392, 30);
    auto* inner = new TPRLayoutPanel(outer);
    inner->setGeometry(10, 100, 200, 100);
    (new RecordingItem(inner, "nested", log))->setGeometry(5, 6, 20, 10);
    auto* skipped = new RecordingItem(outer, "not printable", log);
    // Left out of the expected log below, whereas the hidden item is in it: the printable flag
    // decides, not visibility.
    skipped->SetPrintable(false);
    auto* hidden = new RecordingItem(outer, "hidden", log);
    hidden->setGeometry(0, 0, 10, 10);
    hidden->hide(); // hidden on screen, still printable
    (new RecordingItem(outer, "last", log))->setGeometry(1, 2, 3, 4);

    PrintedDocument pdf;
    pdf.Print(page);

    // Offsets add up through the parents: the nested item starts at 48 + 10 + 5 = 63 and 16 + 100
    // + 6 = 122, and its width of 20 and height of 10 give 83 and 132. It comes between "first"
    // and "hidden" because an inner panel is finished before the next sibling, and "after" closes
    // the outer panel once its children are done.
    EXPECT_EQ(log, (Log{"page", "before 48,16", "first 96,40,488,70", "nested 63,122,83,132", "hidden 48,16,58,26",
                        "last 49,18,52,22", "after"}));
    pdf.SaveAndCheck("print_walk.pdf");
    EXPECT_NE(pdf.Info().find("596 x 842 pts"), std::string::npos) << pdf.Info();
}

TEST(ReportPrintWalk, EmptyPageTakesTheControlsSize)
{
    TPRPage page;
    // One pixel of the widget becomes one point in the PDF, so the page box must follow this size
    // and not the default 596 x 842.
    page.resize(760, 842);
    PrintedDocument pdf;
    pdf.Print(page);
    const std::string bytes = pdf.SaveAndCheck("empty_page.pdf");
    EXPECT_NE(bytes.find("/MediaBox [0 0 760 842 ]"), std::string::npos);
    EXPECT_NE(pdf.Info().find("760 x 842 pts"), std::string::npos) << pdf.Info();
}

TEST(ReportPrintWalk, AnEventErrorStopsTheWalk)
{
    TPRPage page;
    Log log;
    // The page event runs before the panels are visited. Its exception passes out through Print,
    // so the item is never reached and the log stays empty.
    page.OnPrintPage = [](TPRPage*, TPRCanvas*) { throw EError("stop"); };
    auto* panel = new TPRLayoutPanel(&page);
    new RecordingItem(panel, "item", log);
    PrintedDocument pdf;
    EXPECT_THROW(pdf.Print(page), EError);
    EXPECT_TRUE(log.empty());
}

TEST(ReportCanvas, PrintingWithoutAPageCanvasRaises)
{
    TPRCanvas canvas;
    TPRPage page;
    auto* panel = new TPRLayoutPanel(&page);
    auto* label = new TPRLabel(panel);
    label->SetCaption(QStringLiteral("x"));
    auto* text = new TPRText(panel);
    auto* image = new TPRImage(panel);
    TLoadedPicture picture;
    picture.Image = QImage(2, 2, QImage::Format_RGB32);
    image->SetPicture(picture);
    try {
        page.Print(&canvas);
        FAIL();
    } catch (const EPdfInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Print --the page canvas is null.");
    }
    // Calling Print on the items directly gets past the page, which raised first above, and shows
    // that each item type reports the absent PDF canvas itself.
    for (TPRItem* item : std::initializer_list<TPRItem*>{label, text, image})
        EXPECT_THROW(item->Print(&canvas, {0, 0, 10, 10}), EPdfInvalidOperation);
    EXPECT_THROW(canvas.TextRect({0, 0, 10, 10}, "x", taLeftJustify, false), EPdfInvalidOperation);
}

TEST(ReportCanvas, TurnsPageRectanglesIntoPdfRectangles)
{
    PrintedDocument pdf;
    pdf.AddPage();
    pdf.Canvas().PdfCanvas()->SetPageHeight(842);
    // Page rectangles count down from the top and PDF counts up from the bottom, so the height set
    // above is needed for the flip: 842 - 24 = 818 and 842 - 54 = 788. Left and right stay 48 and
    // 440. The last argument asks for clipping, which yields the path ended by h, W and n.
    pdf.Canvas().TextRect({48, 24, 440, 54}, "Orvanta", taLeftJustify, true);
    const std::string bytes = pdf.SaveAndCheck("text_rect.pdf");
    EXPECT_NE(bytes.find("48 818 m\n48 788 l\n440 788 l\n440 818 l\nh\nW\nn\n"), std::string::npos);
    EXPECT_NE(pdf.Text().find("Orvanta"), std::string::npos);
}

TEST(ReportPage, MarginsIgnoreInvalidValuesAndRealignAtOnce)
{
    TPRPage page; // 596 wide: a margin must stay below 298
    auto* panel = new TPRLayoutPanel(&page);
    panel->SetAlign(alClient);
    EXPECT_EQ(panel->geometry(), QRect(32, 32, 596 - 64, 842 - 64));

    struct Case {
        int value;
        int expected;
    };
    // The cases build on each other, since a refused value leaves the previous one: 298 and -1
    // both keep the 297 set first. Zero is valid. The limit comes from the page width, yet holds
    // for the top margin too.
    for (const Case c : {Case{297, 297}, Case{298, 297}, Case{-1, 297}, Case{0, 0}, Case{40, 40}}) {
        page.SetMarginTop(c.value);
        EXPECT_EQ(page.MarginTop(), c.expected) << c.value;
    }
    page.SetMarginLeft(-1);
    EXPECT_EQ(page.MarginLeft(), 32);
    page.SetMarginLeft(10);
    page.SetMarginRight(20);
    page.SetMarginBottom(30);
    // Nothing asks for a new layout here; the setters realign the panel themselves. Width is 596 -
    // 10 - 20 = 566 and height 842 - 40 - 30 = 772.
    EXPECT_EQ(panel->geometry(), QRect(10, 40, 596 - 30, 842 - 70));

    // An unaligned panel keeps its own position, also in the margins, and prints there.
    auto* free = new TPRLayoutPanel(&page);
    free->setGeometry(5, 5, 50, 50);
    page.SetMarginLeft(50);
    EXPECT_EQ(free->pos(), QPoint(5, 5));
}

TEST(ReportGridPanel, PrintsTheDesignedCellOncePerCellInBothDirections)
{
    struct Case {
        TPrintDirection direction;
        Log order;
    };
    // Entries are column, then row. pdHorz finishes a row before going down, and pdVert finishes a
    // column before going right.
    const Case cases[] = {
        {pdHorz, {"0,0", "1,0", "0,1", "1,1", "0,2", "1,2"}},
        {pdVert, {"0,0", "0,1", "0,2", "1,0", "1,1", "1,2"}},
    };
    for (const Case& c : cases) {
        TPRPage page;
        auto* grid = new TPRGridPanel(&page);
        grid->setGeometry(10, 20, 200, 300);
        grid->SetColCount(2);
        grid->SetRowCount(3);
        grid->SetPrintDirection(c.direction);
        Log cells;
        Log items;
        grid->BeforePrintChild = [&](TPRPanel*, TPRCanvas*, int col, int row, const TRect&) {
            cells.push_back(std::to_string(col) + "," + std::to_string(row));
        };
        new RecordingItem(grid, "item", items);
        PrintedDocument pdf;
        pdf.Print(page);
        EXPECT_EQ(cells, c.order);
        EXPECT_EQ(items.size(), 6u);
    }
}

TEST(ReportGridPanel, CellOffsetsAreTruncatedShares)
{
    TPRPage page;
    auto* grid = new TPRGridPanel(&page);
    grid->setGeometry(0, 0, 200, 90);
    grid->SetColCount(3);
    Log cells;
    Log items;
    grid->BeforePrintChild = [&](TPRPanel*, TPRCanvas*, int, int, const TRect& r) {
        cells.push_back(std::to_string(r.Left) + "," + std::to_string(r.Right));
    };
    int after = 0;
    grid->AfterPrintChild = [&](TPRPanel*, TPRCanvas*, int, int, const TRect&) { ++after; };
    (new RecordingItem(grid, "i", items))->setGeometry(2, 3, 10, 10);
    PrintedDocument pdf;
    pdf.Print(page);
    EXPECT_EQ(grid->GetChildParent()->geometry(), QRect(0, 0, 66, 90)); // the first cell
    // The cell width is 200 / 3 cut to 66, but each offset is cut from its own share: 2 * 200 / 3
    // gives 133, not 2 * 66 = 132. That leaves one pixel between the second and third cell, and
    // the item at 2 inside the cell prints at 2, 68 and 135.
    EXPECT_EQ(cells, (Log{"0,66", "66,132", "133,199"}));
    EXPECT_EQ(items, (Log{"i 2,3,12,13", "i 68,3,78,13", "i 135,3,145,13"}));
    EXPECT_EQ(after, 3);
    pdf.SaveAndCheck("grid.pdf");
}

TEST(ReportGridPanel, RejectsCountsBelowOneAndCellsBelowTenPixelsOnceShown)
{
    QWidget window;
    auto* page = new TPRPage(&window);
    auto* grid = new TPRGridPanel(page);
    grid->setGeometry(0, 0, 596, 200);

    try {
        // A count below one is refused before it is stored, so the old value of 1 remains.
        grid->SetColCount(0);
        FAIL();
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "invalid colcount");
    }
    EXPECT_EQ(grid->ColCount(), 1);
    try {
        grid->SetRowCount(0);
        FAIL();
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "invalid rowcount=0");
    }
    EXPECT_EQ(grid->RowCount(), 1);

    grid->SetColCount(60); // not shown yet: only stored
    EXPECT_EQ(grid->ColCount(), 60);
    grid->SetColCount(1);

    window.show();
    // Once shown, the cell size is checked with whole-number division, and 10 is the smallest
    // accepted width. The count is stored before this check, so unlike a zero count it stays at 60
    // after the exception.
    EXPECT_THROW(grid->SetColCount(60), EError); // 596 div 60 = 9
    EXPECT_EQ(grid->ColCount(), 60);
    grid->SetColCount(59); // 596 div 59 = 10
    EXPECT_EQ(grid->ColCount(), 59);
    try {
        grid->SetRowCount(21); // 200 div 21 = 9
        FAIL();
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "invalid rowcount=21");
    }
}

TEST(ReportPlacement, EnforcesWhereItemsAndPanelsMayLie)
{
    QWidget window;
    TPRPage page;
    auto* panel = new TPRLayoutPanel(&page);
    auto* label = new TPRLabel(panel);

    try {
        // A refused parent leaves the label where it was, so it still sits on its panel
        // afterwards.
        label->SetParent(&page);
        FAIL();
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "this component must set on TPRPanel");
    }
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_THROW(TPRLabel{&page}, EError);

    try {
        panel->SetParent(&window);
        FAIL();
    } catch (const EError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TPRPage can not set on ", 0), 0u) << e.what();
    }
    EXPECT_EQ(panel->parentWidget(), &page);

    auto* grid = new TPRGridPanel(&page);
    // The grid passes labels and layout panels on to its cell widget, but a nested grid stays a
    // direct child of the outer grid.
    label->SetParent(grid);
    EXPECT_EQ(label->parentWidget(), grid->GetChildParent());
    auto* nestedPanel = new TPRLayoutPanel(grid);
    EXPECT_EQ(nestedPanel->parentWidget(), grid->GetChildParent());
    auto* nestedGrid = new TPRGridPanel(grid);
    EXPECT_EQ(nestedGrid->parentWidget(), grid);
    label->SetParent(nullptr);
    EXPECT_EQ(label->parentWidget(), nullptr);
    // With no parent, nothing owns the label, so the test has to delete it.
    delete label;
}

TEST(ReportPlacement, ChildrenGivenToAGridPanelDirectlyMoveToItsCell)
{
    // Generated form code hands the grid panel itself to the child's constructor or setParent.
    TPRPage page;
    auto* grid = new TPRGridPanel(&page);
    auto* label = new TPRLabel;
    // This is Qt's own setParent, not the class's SetParent, so the label first lands on the grid
    // itself and the move to the cell is queued.
    label->setParent(grid);
    label->setGeometry(4, 5, 50, 20);
    // Asking for the children carries out the pending move at once, before the event loop runs.
    // The position set before the move is kept.
    EXPECT_EQ(grid->GetChildren(), QList<QWidget*>{label});
    EXPECT_EQ(label->parentWidget(), grid->GetChildParent());
    EXPECT_EQ(label->pos(), QPoint(4, 5));

    auto* later = new TPRText;
    later->setParent(grid);
    QCoreApplication::processEvents(); // the queued move, without anyone asking first
    EXPECT_EQ(later->parentWidget(), grid->GetChildParent());
}

TEST(ReportPanels, FindTheirPageAndAbsolutePosition)
{
    TPRPage page;
    auto* outer = new TPRLayoutPanel(&page);
    outer->setGeometry(48, 16, 600, 600);
    auto* inner = new TPRLayoutPanel(outer);
    inner->setGeometry(2, 14, 100, 100);
    auto* item = new TPRLabel(inner);
    EXPECT_EQ(inner->GetPage(), &page);
    EXPECT_EQ(item->GetPage(), &page);
    EXPECT_EQ(item->GetInternalDoc(), page.InternalDoc());
    // Positions add up from panel to page: 48 + 2 = 50 and 16 + 14 = 30.
    EXPECT_EQ(inner->GetAbsoluteRect().Left, 50);
    EXPECT_EQ(inner->GetAbsoluteRect().Top, 30);
    TPRLayoutPanel loose;
    EXPECT_EQ(loose.GetPage(), nullptr);
}

TEST(ReportProperties, StoredPropertiesAreSetByNameAsGeneratedFormCodeDoes)
{
    // The same calls uic emits for stdset="0" properties of the custom widgets.
    TPRPage page;
    EXPECT_TRUE(page.setProperty("MarginTop", QVariant(40)));
    EXPECT_EQ(page.MarginTop(), 40);
    auto* grid = new TPRGridPanel(&page);
    EXPECT_TRUE(grid->setProperty("ColCount", QVariant(2)));
    EXPECT_TRUE(grid->setProperty("RowCount", QVariant(3)));
    EXPECT_TRUE(grid->setProperty("PrintDirection", QVariant::fromValue(TPRGridPanel::pdVert)));
    EXPECT_TRUE(grid->setProperty("Align", QVariant::fromValue(TPRPanel::alTop)));
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->PrintDirection(), pdVert);
    EXPECT_EQ(grid->Align(), alTop);

    auto* label = new TPRLabel(grid);
    EXPECT_TRUE(label->setProperty("FontSize", QVariant(16.000000000000000)));
    EXPECT_TRUE(label->setProperty("FontName", QVariant::fromValue(TPRLabel::fnTimesRoman)));
    EXPECT_TRUE(label->setProperty("FontBold", QVariant(true)));
    EXPECT_TRUE(label->setProperty("Alignment", QVariant::fromValue(TPRLabel::taCenter)));
    EXPECT_TRUE(label->setProperty("Clipping", QVariant(true)));
    EXPECT_TRUE(label->setProperty("Caption", QVariant(QStringLiteral("Año"))));
    EXPECT_TRUE(label->setProperty("Printable", QVariant(false)));
    EXPECT_EQ(label->FontSize(), 16);
    // The font class name is put together from FontName and FontBold: fnTimesRoman with bold gives
    // Times-Bold.
    EXPECT_EQ(label->GetFontClassName(), "Times-Bold");
    EXPECT_EQ(label->Alignment(), taCenter);
    EXPECT_TRUE(label->Clipping());
    EXPECT_EQ(label->Caption(), QStringLiteral("Año"));
    EXPECT_FALSE(label->Printable());

    auto* text = new TPRText(grid);
    EXPECT_TRUE(text->setProperty("Leading", QVariant(14.5)));
    EXPECT_TRUE(text->setProperty("WordWrap", QVariant(true)));
    EXPECT_TRUE(text->setProperty("Lines", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})));
    EXPECT_EQ(text->Leading(), 14.5f);
    EXPECT_TRUE(text->WordWrap());
    EXPECT_EQ(text->GetText(), QStringLiteral("a\r\nb"));

    // Numbers outside an enumeration (a hand-edited description) are ignored, never used as indexes.
    EXPECT_TRUE(label->setProperty("FontName", QVariant(7)));
    EXPECT_TRUE(label->setProperty("Alignment", QVariant(-1)));
    EXPECT_TRUE(grid->setProperty("Align", QVariant(42)));
    EXPECT_TRUE(grid->setProperty("PrintDirection", QVariant(2)));
    EXPECT_EQ(label->GetFontClassName(), "Times-Bold");
    EXPECT_EQ(label->Alignment(), taCenter);
    EXPECT_EQ(grid->Align(), alTop);
    EXPECT_EQ(grid->PrintDirection(), pdVert);

    EXPECT_EQ(TPRItem().size(), QSize(100, 30));
    EXPECT_EQ(TPRPage().size(), QSize(596, 842));
    EXPECT_EQ(TPRLayoutPanel().height(), 100);
}
