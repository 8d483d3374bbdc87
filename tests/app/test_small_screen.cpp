// The assessment window on a 1280 x 1024 screen at a scale of 200 %, which leaves 640 x 512 for
// the designed 566 x 680: the window fits the screen and every control can be scrolled into view,
// by the tab key too.
#include "assessment_window.h"
#include "find_component.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Qt reads the screen and the scale once, when main() creates the application: set before that.
const bool kScreenPinned = [] {
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVANTA_SOURCE_DIR "/tests/support/screen_1280x1024.json", 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
    return true;
}();

TEST(SmallScreen, EveryControlOfTheAssessmentWindowCanBeReached)
{
    ASSERT_TRUE(kScreenPinned);
    TForm1 form;
    form.show();
    // The window's layout sets the scroll area's size from a posted request.
    QCoreApplication::processEvents();
    const QRect available = form.screen()->availableGeometry();
    ASSERT_LT(available.height(), 680) << "this program runs on a screen smaller than the window";
    EXPECT_TRUE(available.contains(form.frameGeometry()));

    auto* scroll = Find<QScrollArea>(&form, "ScrollBox1");
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    QWidget* viewport = scroll->viewport();

    // Tab through the whole chain: each control that takes the focus is scrolled fully into view.
    QApplication::setActiveWindow(&form);
    QWidget* first = Find<QWidget>(&form, "Edit1");
    first->setFocus(Qt::TabFocusReason);
    QStringList reached;
    do {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        SCOPED_TRACE(focused->objectName().toStdString());
        reached << focused->objectName();
        const QRect shown(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << shown.x() << "," << shown.y();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(focused, &tab);
    } while (QApplication::focusWidget() != first && reached.size() < 40);
    // Tab stops at the checked button of each group, as in any window, and passes the fields that
    // do not apply: the PAL with the program's own method, the adjustment while the weight is kept.
    EXPECT_EQ(reached.join(u' ').toStdString(), "Edit1 BirthDateEdit RecordNumberEdit Edit2 Edit3 Edit4 Edit8 "
                                                "RadioButton1 RadioButton3 RadioButton6 MethodCombo "
                                                "GoalCombo WaistEdit HipEdit BodyFatEdit Button1 Edit5 Edit6 Edit7 "
                                                "Button2 Memo1 InternalNotesMemo Button3 SaveVisitButton PatientsButton "
                                                "NewAssessmentButton SettingsButton HelpButton MealPlanCheck");
    // The method column beside the design is wider than the screen: the page scrolls sideways too.
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());

    // Focus given another way than Tab (a caption's access key) scrolls to the field as well.
    Find<QWidget>(&form, "Button3")->setFocus(Qt::TabFocusReason);
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    first->setFocus(Qt::ShortcutFocusReason);
    EXPECT_TRUE(viewport->rect().contains(QRect(first->mapTo(viewport, QPoint(0, 0)), first->size())));
}

}  // namespace
