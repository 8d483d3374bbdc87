// Test entry point for Qt tests: one application object for the whole program, a QApplication
// for widget tests or, built with ORVANTA_TEST_CORE, a QCoreApplication for tests without widgets.
#ifdef ORVANTA_TEST_CORE
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
#else
#include <QApplication>
using TTestApplication = QApplication;
#endif
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ORVANTA_TEST_LOCALE
    // The regional settings of a desktop session in that language, as the program reads them.
    setenv("LANG", ORVANTA_TEST_LOCALE, 1);
    setenv("LC_ALL", ORVANTA_TEST_LOCALE, 1);
#endif
    // The user's settings of every test program live in a fresh folder of its own: no test reads
    // the developer's real settings, and a program starts as a new installation does.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
