// Both windows open centred on the free area of their screen, and only the first time: a window
// the user moved and shows again stays where it was put.
#include "assessment_window.h"
#include "report_window.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

template <class Window>
void ExpectCentredOnFirstShowOnly()
{
    Window window;
    window.show();
    const QScreen* screen = window.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(window.frameGeometry().center(), screen->availableGeometry().center());

    window.hide();
    window.move(window.pos() + QPoint(30, 20));
    const QPoint moved = window.pos();
    window.show();
    EXPECT_EQ(window.pos(), moved);
}

} // namespace

TEST(WindowPlacement, AssessmentWindowIsCentredOnlyWhenFirstShown)
{
    ExpectCentredOnFirstShowOnly<TForm1>();
}

TEST(WindowPlacement, ReportWindowIsCentredOnlyWhenFirstShown)
{
    ExpectCentredOnFirstShowOnly<TForm2>();
}
