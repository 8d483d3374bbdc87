// Test entry point for widget tests: one QApplication for the whole program.
#include <QApplication>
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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
