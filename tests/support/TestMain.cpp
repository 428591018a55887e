// One entry point for every test program: an application object for Qt's event loop and
// a pinned locale, so formats and the string-table language do not follow the machine.
#include <gtest/gtest.h>

#include <QLocale>

#ifdef ZD_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // Widget tests run without a display, also when CTest lists them at build time.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
