// The test main: views need an application object, and the build lists the
// tests by running each binary once, so it must start without a display.
#include <gtest/gtest.h>

#ifdef QUORLANE_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QLocale>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    // The texts the tests expect are those of the C locale (English names,
    // weeks from Monday) whatever LANG says; a test about another language
    // sets it itself. The C library keeps the locale the application object
    // took from the environment, as it does in the app: keys and fixed
    // formats must not depend on it, and the runs under other locales show
    // whether they do.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
