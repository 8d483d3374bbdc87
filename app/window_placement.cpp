/*
 * Centres a window once, using a flag that the caller keeps.
 */
#include "window_placement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void CentreOnFirstShow(QWidget& window, bool& centred)
{
    if (centred)
        return;
    centred = true;
    if (const QScreen* screen = window.screen()) {
        // The frame includes the title bar, and move() places the frame's corner.
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}
