// Where the program's windows appear on the screen.
#pragma once

class QWidget;

// Centres the window on the free area of its screen the first time it is shown; later showings
// leave it where the user moved it. `centred` is the window's own memory of that first time.
// Called from showEvent, after the base class has handled the event.
void CentreOnFirstShow(QWidget& window, bool& centred);
