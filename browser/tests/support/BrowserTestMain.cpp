// main of the browser's end-to-end tests: the process is prepared before the application
// object exists (scratch folders, headless engine flags, the browser's URL scheme), then
// GoogleTest runs inside the one application object.
#include "BrowserTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    testsupport::PrepareTestProcess();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    testsupport::FinishTestProcess();
    return result;
}
