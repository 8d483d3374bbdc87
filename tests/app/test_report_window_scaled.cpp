// The report window on a 1280 x 1024 screen at a scale factor of 2, that is 640 x 512 logical
// pixels: the window fits the screen, every command lies inside it, and the page is whole in view
// or, zoomed, can be scrolled to every corner.
#include "report_window.h"

#include "PReport.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Qt reads the platform and the scale factor once, when the application starts: they are set
// before main() creates it. The offscreen platform takes its screen from a file.
const bool kScreenPinned = [] {
    const std::string config = std::string(ORVANTA_TEST_TMP) + "/screen_1280x1024.json";
    std::ofstream(config) << R"({"screens": [{"name": "pantalla", "x": 0, "y": 0, "width": 1280, "height": 1024,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
    return true;
}();

TEST(ReportWindowScaled, EveryControlCanBeReached)
{
    ASSERT_TRUE(kScreenPinned);
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry().size(), QSize(640, 512)) << "1280 x 1024 pixels at a scale factor of 2";

    TForm2 window;
    auto report = std::make_unique<TPatientReport>();
    AddTextPages(*report, QStringList(100, QStringLiteral("Nota")));
    window.SetReport(std::move(report));
    ASSERT_EQ(window.PageCount(), 3);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height();

    QList<QWidget*> controls;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        controls << button;
    controls << window.findChild<QLabel*>(QStringLiteral("PageLabel"));
    EXPECT_TRUE(controls.last()->isVisible()) << "a report of several pages shows its page controls";
    for (QWidget* control : controls) {
        if (!control->isVisible())
            continue; // the file's "Abrir" waits for a save
        const QRect placed(control->mapTo(&window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(window.rect().contains(placed)) << control->objectName().toStdString();
        EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->objectName().toStdString();
    }

    auto* preview = window.findChild<TReportPreview*>(QStringLiteral("Preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->viewport()->rect().contains(preview->PageRect())) << "the whole page is in view";
    preview->SetZoom(2);
    const QSize canvas = preview->widget()->size();
    EXPECT_GE(preview->horizontalScrollBar()->maximum() + preview->viewport()->width(), canvas.width());
    EXPECT_GE(preview->verticalScrollBar()->maximum() + preview->viewport()->height(), canvas.height());
    EXPECT_TRUE(QRect(QPoint(0, 0), canvas).contains(preview->PageRect()));
}

} // namespace
