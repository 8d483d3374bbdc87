// The application's error box as the user sees it: a save that fails (a folder that does not
// exist) shows the real Qt box, which the test reads back from its pixels and then closes.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "report_window.h"

#include "PdfFonts.h"
#include "PdfImages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// What the box showed, read while it was open.
struct TShownBox {
    QString Title;
    QString Text;
    QImage Picture;
    QRect TextRect;  // where the label lies in the picture
};

// Runs `action`, which opens a modal box, and reads the box once it is up; then presses its button.
// A box that never comes is given up on after a guard, so a fault cannot hang the suite.
std::optional<TShownBox> ReadModalBox(const std::function<void()>& action)
{
    std::optional<TShownBox> shown;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        box->repaint();
        const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        shown = TShownBox{box->windowTitle(), label ? label->text() : QString(), box->grab().toImage(),
                          label ? QRect(label->mapTo(box, QPoint(0, 0)), label->size()) : QRect()};
        box->button(QMessageBox::Ok)->click();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    poll.start();
    guard.start(10000);
    action();
    return shown;
}

TEST(ErrorBox, AFailedSaveShowsItsMessage)
{
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    QCoreApplication::setApplicationName(u"Orvanta"_s);
    TDialogsOverride restore;
    Dialogs().ShowError = DefaultDialogs().ShowError;
    Dialogs().GetSaveFileName = [](QWidget*, const QString&, const QString&) {
        return std::optional<QString>(u"/nonexistent-dir/x.pdf"_s);
    };

    TForm1 form;
    const std::pair<const char*, const char*> entries[] = {{"Edit2", "160"}, {"Edit3", "30"}, {"Edit4", "8"}, {"Edit8", "60"}};
    for (const auto& [field, text] : entries)
        form.findChild<QLineEdit*>(QLatin1String(field))->setText(QLatin1String(text));
    form.show();
    form.Button3Click();
    ASSERT_NE(Form2.data(), nullptr);
    QPushButton* save = Form2->findChild<QPushButton*>(u"Button1"_s);

    const std::optional<TShownBox> box = ReadModalBox([save] {
        RunGuarded([save] {
            save->click();
            return true;
        });
    });
    ASSERT_TRUE(box.has_value()) << "no error box came up";
    EXPECT_EQ(box->Title, u"Orvanta"_s);
    EXPECT_TRUE(box->Text.contains(u"/nonexistent-dir/x.pdf"_s)) << box->Text.toStdString();

    // The box is painted: its text shows as dark glyphs on the light background of the box.
    ASSERT_FALSE(box->TextRect.isEmpty());
    std::set<QRgb> colours;
    int dark = 0;
    for (int y = box->TextRect.top(); y <= box->TextRect.bottom(); ++y) {
        for (int x = box->TextRect.left(); x <= box->TextRect.right(); ++x) {
            const QColor c = box->Picture.pixelColor(x, y);
            colours.insert(c.rgb());
            dark += c.lightness() < 100;
        }
    }
    EXPECT_GT(colours.size(), 4u);
    EXPECT_GT(dark, 50);
    EXPECT_GT(box->Picture.pixelColor(2, 2).lightness(), 150) << "the box's background is not drawn";
    EXPECT_TRUE(Form2->isVisible()) << "a failed save keeps the report window open";
}

}  // namespace
