// main of the dialog tests: one application object on the offscreen platform with the
// window kit's host services installed and Tandrel's icons registered, as tandrel has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "locator/LocatorIcons.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    locator::RegisterLocatorIcons();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
