// The kit's public headers compile together.
#include "platform/qt/DialogUnits.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/IconRegistry.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtHostServices.h"
#include "platform/qt/ShellOpen.h"
#include "platform/qt/TemplateDialog.h"
#include "platform/qt/WindowRegistry.h"

#include <gtest/gtest.h>

// Building this file is the real check; the assertion merely uses one type and shows that the
// first value of the braces is cx.
TEST(QtHeaders, Compile) {
    platform::qt::DialogBaseUnits base{6, 13};
    EXPECT_EQ(base.cx, 6);
}
