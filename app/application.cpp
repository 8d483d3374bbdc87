#include "application.h"

#include "PdfErrors.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The name only: a display name would make Qt append " — Orvanta" to every window's caption.
    setApplicationName(QStringLiteral("Orvanta"));
    InstallQtSpanishTranslations();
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

bool InstallQtSpanishTranslations()
{
    // Qt's own texts (standard buttons, the file dialog, context menus) speak the program's
    // language whatever the user's regional settings.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(QCoreApplication::instance());
    return QCoreApplication::installTranslator(translator.release());
}

void ShowCurrentException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Error desconocido");
    }
    try {
        Dialogs().ShowError(QApplication::activeWindow(), message);
    } catch (...) {
        // An error box that fails itself has nowhere left to report to.
    }
}

bool OfferRetry(const ERegisterConnectionLost& lost) noexcept
{
    try {
        return Dialogs().AskRetry(QApplication::activeWindow(),
                                  QString::fromUtf8(lost.what()) +
                                      QStringLiteral("\n\nLo que hay en pantalla se conserva."));
    } catch (...) {
        return false;
    }
}
