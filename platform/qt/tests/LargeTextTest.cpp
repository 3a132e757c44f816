// Templates at a large font and a large scale (the test runs with QT_SCALE_FACTOR=2): every
// text fits its control, and the dialog holds every control.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "SampleTemplates.h"
#include "platform/qt/TemplateDialog.h"
#include "platform/qt/TemplatePage.h"
#include "testsupport/TextsFit.h"

namespace {

using platform::qt::TemplateDialog;

// FALSE tells the dialog that no message was handled, so the test sees its layout without any
// change by a procedure.
INT_PTR NothingProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class LargeTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::App();
        previous_ = QApplication::font();
        QFont large = previous_;
        large.setPointSize(20);
        // Set before a test builds its dialogs, so that they are laid out with the large font. It
        // holds for the whole application, which is why TearDown must put the old one back.
        QApplication::setFont(large);
    }
    void TearDown() override { QApplication::setFont(previous_); }
    QFont previous_;
};

TEST_F(LargeTextTest, EveryTextOfTheTemplatesFitsAndEveryControlIsInside) {
    ASSERT_GE(qApp->devicePixelRatio(), 2.0) << "the test runs at QT_SCALE_FACTOR=2";
    for (const platform::DialogTemplate& t :
         {sample::PasswordTemplate(), sample::LocatorTemplate()}) {
        TemplateDialog dialog(t, nullptr, NothingProc, 0);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(testsupport::TextsThatDoNotFit(dialog), QStringList()) << t.caption;
        // A geometry is relative to the parent, so comparing it with the dialog's own rectangle
        // takes the controls to be its direct children.
        for (const auto& [widget, id] : dialog.Form().Controls())
            EXPECT_TRUE(dialog.rect().contains(widget->geometry())) << id;
        dialog.hide();
    }
}

}  // namespace
