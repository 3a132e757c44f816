// main of the editor's frame tests: one application object on the offscreen platform (or
// the display the environment names) with the window kit's host services installed and
// Quillet's icons registered, as quillet has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "editor/EditorIcons.h"
#include "platform/HostServices.h"
#include "platform/qt/QtHostServices.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::QtHostServices host;
    platform::ScopedHostServices installed(&host);
    editor::RegisterEditorIcons();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
