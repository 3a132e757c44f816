/*
 * Builds the application object, then runs GoogleTest and returns its result.
 */
#include "testsupport/QtTestMain.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport/GuiApplication.h"

namespace testsupport {

int RunQtTests(int argc, char** argv, void (*registerIcons)()) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication reads the platform variable during construction, so it is set beforehand.
    GuiApplication application(argc, argv, registerIcons);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace testsupport
