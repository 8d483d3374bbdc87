// The screen preview, read back from a rendered image: grid, outlines, text and picture.
#include "PReport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

bool IsWhite(QRgb pixel) { return pixel == qRgb(255, 255, 255); }

// A panel at (50, 30), 300 x 200, holding a 16-point label "MMMM" at (10, 40), a red picture
// stretched over (200, 100, 60, 40) and an item without a picture at (200, 20, 60, 40).
TPRLayoutPanel* AddLabelAndPictures(TPRPage& page)
{
    auto* panel = new TPRLayoutPanel(&page);
    panel->setGeometry(50, 30, 300, 200);
    auto* label = new TPRLabel(panel);
    label->setGeometry(10, 40, 150, 30);
    label->SetFontSize(16);
    label->SetCaption(QStringLiteral("MMMM"));
    auto* image = new TPRImage(panel);
    image->setGeometry(200, 100, 60, 40);
    TLoadedPicture red;
    red.Image = QImage(3, 2, QImage::Format_RGB32);
    red.Image.fill(Qt::red);
    image->SetPicture(red);
    auto* empty = new TPRImage(panel);
    empty->setGeometry(200, 20, 60, 40);
    return panel;
}

} // namespace

TEST(ReportPreview, PageWithPanelLabelAndImage)
{
    TPRPage page;
    AddLabelAndPictures(page);

    QImage shot(page.size(), QImage::Format_RGB32);
    page.render(&shot);
    const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);

    // The page's grid: line 4 (solid) at x = trunc(4 x 18.9) = 75 above the panel.
    EXPECT_EQ(shot.pixel(75, 25), silver);
    EXPECT_TRUE(IsWhite(shot.pixel(74, 25)));
    // The panel continues it: at panel x 6 (page x 56) lies line 3, the first one inside
    // (dotted), and line 4 at panel x 25 (solid).
    EXPECT_EQ(shot.pixel(75, 100), silver);
    EXPECT_TRUE(IsWhite(shot.pixel(76, 100)));
    int dots = 0;
    for (int y = 80; y < 90; ++y)
        dots += shot.pixel(56, y) == silver;
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, 10);

    // Dotted green outline along the panel's top edge.
    int green = 0;
    for (int x = 60; x < 100; ++x)
        green += shot.pixel(x, 30) == qRgb(0, 0x80, 0);
    EXPECT_GT(green, 5);
    EXPECT_LT(green, 40);

    // Ink inside the label's rectangle, none above it.
    int ink = 0;
    for (int y = 70; y < 100; ++y)
        for (int x = 60; x < 210; ++x)
            ink += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(ink, 20);

    // The picture stretched over its item, the empty item outlined in dotted blue.
    EXPECT_EQ(shot.pixel(250 + 30, 130 + 20), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(250 + 59, 130 + 39), qRgb(255, 0, 0));
    int blue = 0;
    for (int x = 250; x < 310; ++x)
        blue += shot.pixel(x, 50) == qRgb(0, 0, 0xFF);
    EXPECT_GT(blue, 5);
    EXPECT_LT(blue, 60);
}

TEST(ReportPreview, GridPanelShadesTheCellsOutsideTheDesignedOne)
{
    TPRPage page;
    auto* grid = new TPRGridPanel(&page);
    grid->setGeometry(0, 0, 200, 100);
    grid->SetColCount(2);
    QImage shot(page.size(), QImage::Format_RGB32);
    page.render(&shot);
    EXPECT_EQ(shot.pixel(150, 50), qRgb(0xEF, 0xEF, 0xEF)); // protected cell
    EXPECT_EQ(grid->GetChildParent()->geometry(), QRect(0, 0, 100, 100));
}

// The page as it prints, painted at any scale: paper, text and pictures, none of the grid,
// names and outlines that help the designer; a grid panel's cell repeats in every cell.
TEST(ReportPreview, PrintedLookLeavesOutTheDesignAids)
{
    TPRPage page;
    page.resize(760, 842);
    TPRLayoutPanel* panel = AddLabelAndPictures(page);
    auto* text = new TPRText(panel);
    text->setGeometry(10, 120, 200, 60);
    text->SetLines({QStringLiteral("MMMM")});
    auto* grid = new TPRGridPanel(&page);
    grid->setGeometry(400, 30, 200, 100);
    grid->SetColCount(2);
    auto* cellLabel = new TPRLabel(grid);
    cellLabel->setGeometry(0, 0, 100, 30);
    cellLabel->SetCaption(QStringLiteral("MM"));

    constexpr double scale = 2;
    QImage shot(page.size() * scale, QImage::Format_RGB32);
    shot.fill(Qt::black);
    {
        QPainter painter(&shot);
        painter.scale(scale, scale);
        page.PaintPrinted(painter);
    }
    auto inkIn = [&](QRect pageRect) {
        int ink = 0;
        const QRect r(pageRect.topLeft() * scale, pageRect.size() * scale);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += qGray(shot.pixel(x, y)) < 128;
        return ink;
    };

    // White paper where the grid, the panel's name and the outlines would be.
    EXPECT_EQ(inkIn({0, 0, 50, 842}), 0);
    EXPECT_EQ(inkIn({50, 30, 300, 10}), 0);
    EXPECT_EQ(inkIn({250, 50, 60, 40}), 0) << "an item without a picture shows nothing";
    for (int x = 0; x < shot.width(); ++x)
        ASSERT_NE(shot.pixel(x, 75 * scale), qRgb(0xC0, 0xC0, 0xC0)) << x;
    // The text where it prints, the block without its outline, the picture stretched.
    EXPECT_GT(inkIn({60, 70, 150, 30}), 20 * scale * scale);
    EXPECT_GT(inkIn({60, 150, 200, 20}), 20 * scale * scale);
    EXPECT_EQ(inkIn({60, 175, 200, 15}), 0);
    EXPECT_EQ(shot.pixel((250 + 30) * scale, (130 + 20) * scale), qRgb(255, 0, 0));
    // The grid panel's designed cell in both of its cells.
    EXPECT_GT(inkIn({400, 30, 100, 30}), 10);
    EXPECT_GT(inkIn({500, 30, 100, 30}), 10);
    EXPECT_EQ(inkIn({400, 70, 200, 60}), 0);
}
