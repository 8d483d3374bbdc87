// The application object. Its event delivery is the program's one error handler: whatever an
// event handler throws is shown in an error box, and the event loop goes on.
#pragma once

#include "PatientRegister.h"
#include "dialogs.h"

#include <QApplication>

#include <exception>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's Spanish translations into the application; false when they are not installed.
bool InstallQtSpanishTranslations();

// Shows the message of the exception in flight through the error seam.
void ShowCurrentException() noexcept;

// For a lost connection to the register's server: shows why and asks whether to try again;
// true for "Reintentar". Nothing on screen is touched either way.
bool OfferRetry(const ERegisterConnectionLost& lost) noexcept;

// Runs one event delivery (or any handler) under the error handler; false when it threw. A handler
// that lost the register's server runs again, from the start, as often as the user retries.
template <class Deliver>
bool RunGuarded(Deliver&& deliver) noexcept
{
    for (;;) {
        try {
            return deliver();
        } catch (const ERegisterConnectionLost& lost) {
            if (!OfferRetry(lost))
                return false;
        } catch (...) {
            ShowCurrentException();
            return false;
        }
    }
}

// A slot that runs `handler` under the error handler. An exception must not unwind through Qt's
// signal delivery, which is not written for it, so a command's error is caught where Qt calls it.
template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)] {
        RunGuarded([&] {
            handler();
            return true;
        });
    };
}
