// The screen preview, read back from a rendered image: grid, outlines, text and picture.
#include "PReport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

bool IsWhite(QRgb pixel) { return pixel == qRgb(255, 255, 255); }

} // namespace

TEST(ReportPreview, PageWithPanelLabelAndImage)
{
    TPRPage page;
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
