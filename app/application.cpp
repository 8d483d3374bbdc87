#include "application.h"

#include "PdfErrors.h"

#include <QFont>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Orvanta"));
    setApplicationDisplayName(QStringLiteral("Orvanta"));
    // The window descriptions name Windows font families; these stand in for them where missing.
    QFont::insertSubstitutions(QStringLiteral("Arial Rounded MT Bold"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("@Arial Unicode MS"),
                               {QStringLiteral("Arial Unicode MS"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return RunGuarded([&] { return QApplication::notify(receiver, event); });
}

void ShowCurrentException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    try {
        Dialogs().ShowError(QApplication::activeWindow(), message);
    } catch (...) {
        // An error box that fails itself has nowhere left to report to.
    }
}
