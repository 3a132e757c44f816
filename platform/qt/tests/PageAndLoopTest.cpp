// The pieces a frame window builds on: child template pages (radio groups, check boxes,
// time pickers and their notifications), the scrolling view, and idle processing on the
// event loop's wait. (The accelerator table: AcceleratorsTest.cpp.)
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <vector>

#include "QtTestApp.h"
#include "platform/qt/IdleHook.h"
#include "platform/qt/ScrollView.h"
#include "platform/qt/TemplateDialog.h"
#include "platform/qt/TemplatePage.h"

namespace {

using platform::DialogControlClass;
using platform::qt::TemplatePage;
using Notification = TemplatePage::Notification;

constexpr int kA1 = 10, kA2 = 11, kA3 = 12, kB1 = 20, kB2 = 21, kCheck = 30, kEdit = 31,
              kPicker = 32;

// Two radio groups, each begun by WS_GROUP: kA1, kA2, kA3 and kB1, kB2. The check box stands
// between kA2 and kA3, and the picker before kB1, to show that other controls do not split or join
// groups. The order of the list matters, as grouping and tab order follow it.
platform::DialogTemplate TwoGroups() {
    platform::DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 200;
    t.cy = 120;
    const auto radio = [](int id, short y, DWORD extra = 0) {
        return platform::Control("r", id, DialogControlClass::Button, BS_AUTORADIOBUTTON | extra,
                                 10, y, 60, 10);
    };
    t.controls = {
        radio(kA1, 10, WS_GROUP),
        radio(kA2, 22),
        platform::Control("c", kCheck, DialogControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, 80,
                          10, 60, 10),
        radio(kA3, 34),
        platform::Control("", kPicker, DialogControlClass::DateTimePicker,
                          DTS_TIMEFORMAT | DTS_RIGHTALIGN | WS_TABSTOP, 80, 30, 50, 14),
        radio(kB1, 60, WS_GROUP),
        radio(kB2, 72),
        platform::EditText(kEdit, 80, 60, 60, 14),
    };
    return t;
}

// The comparison lets a test check the whole sequence of notifications at once, order and repeats
// included.
struct Recorded {
    int id;
    Notification notification;
    bool operator==(const Recorded& o) const {
        return id == o.id && notification == o.notification;
    }
};

class TemplatePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::App();
        // Fixed base units make the expected sizes independent of the font of the machine.
        page_ = std::make_unique<TemplatePage>(TwoGroups(), nullptr,
                                               platform::qt::DialogBaseUnits{6, 13});
        QObject::connect(page_.get(), &TemplatePage::Notified, [this](int id, Notification n) {
            seen_.push_back({id, n});
        });
        page_->show();
    }
    // Clicks near the left edge, at half height, where the indicator is: a button's widget can be
    // wider than the part that reacts to the mouse.
    void Click(int id) {
        auto* button = page_->ControlAs<QAbstractButton>(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, button->height() / 2));
    }
    std::unique_ptr<TemplatePage> page_;
    std::vector<Recorded> seen_;
};

TEST_F(TemplatePageTest, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    // At least the template's size (200 x 120 units at 6 x 13), more where a text needs it.
    EXPECT_GE(page_->width(), 300);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 200 * 6 / 4 = 300 and 120 * 13 / 8 = 195.
    EXPECT_GE(page_->height(), 195);
    Click(kA2);
    Click(kB1);
    EXPECT_TRUE(page_->IsChecked(kA2));
    EXPECT_TRUE(page_->IsChecked(kB1));
    // kA3 comes after the check box in the template, so unchecking kA2 proves that the group
    // reaches past it.
    Click(kA3);
    EXPECT_FALSE(page_->IsChecked(kA2));
    EXPECT_TRUE(page_->IsChecked(kA3)) << "a check box between radio buttons keeps the group";
    EXPECT_TRUE(page_->IsChecked(kB1)) << "the other group is untouched";
    // The program may leave a group with none checked.
    page_->SetChecked(kA3, false);
    EXPECT_FALSE(page_->IsChecked(kA1) || page_->IsChecked(kA2) || page_->IsChecked(kA3));
    // Exclusive checking must work again after the group was emptied by the program.
    Click(kA1);
    EXPECT_TRUE(page_->IsChecked(kA1));
}

// The three settings come first and must leave seen_ empty. The second click on kA1 changes
// nothing, as the button is already checked, yet it is reported.
TEST_F(TemplatePageTest, ClicksAreReportedAlsoWhenNothingChangesButNeverForTheProgramsOwnSetting) {
    page_->SetChecked(kA1, true);
    page_->SetChecked(kCheck, true);
    page_->SetTime(kPicker, QTime(22, 15));
    EXPECT_TRUE(seen_.empty());
    Click(kA1);
    Click(kA1);
    Click(kCheck);
    EXPECT_EQ(seen_, (std::vector<Recorded>{{kA1, Notification::Clicked},
                                            {kA1, Notification::Clicked},
                                            {kCheck, Notification::Clicked}}));
    // SetChecked had checked the box, so the one click unchecks it.
    EXPECT_FALSE(page_->IsChecked(kCheck));
}

TEST_F(TemplatePageTest, EditChangesAreReportedAndPickerChangesOnlyWhenTheUserMakesThem) {
    // A text set by the program is reported, in contrast to the time set through SetTime below.
    page_->ControlAs<QLineEdit>(kEdit)->setText("x");
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0], (Recorded{kEdit, Notification::Changed}));
    seen_.clear();
    auto* picker = page_->ControlAs<QTimeEdit>(kPicker);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("HH:mm"));
    page_->SetTime(kPicker, QTime(23, 59));
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(page_->Time(kPicker), QTime(23, 59));
    picker->setFocus();
    // The Down key steps the selected section, so the minutes must be chosen for 23:59 to become
    // 23:58 with a single notification.
    picker->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0], (Recorded{kPicker, Notification::DateTimeChanged}));
    EXPECT_EQ(page_->Time(kPicker), QTime(23, 58));
}

// The stops come in template order: check box, picker, edit. The radio buttons have no WS_TABSTOP,
// so they take the focus by a click but not by the Tab key.
TEST_F(TemplatePageTest, TabStopsFollowTheTemplateAndRadioButtonsWithoutTabStopAreNone) {
    const std::vector<QWidget*> stops = page_->TabStops();
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0], page_->Control(kCheck));
    EXPECT_EQ(stops[1], page_->Control(kPicker));
    EXPECT_EQ(stops[2], page_->Control(kEdit));
    EXPECT_EQ(page_->Control(kA1)->focusPolicy(), Qt::ClickFocus);
}

TEST(TemplateDialogButtons, CheckBoxClicksReachTheDialogProcedure) {
    testsupport::App();
    // Static because a lambda that becomes a plain DLGPROC cannot capture; cleared since it
    // outlives a run of the test.
    static std::vector<WPARAM> commands;
    commands.clear();
    platform::DialogTemplate t;
    t.cx = 100;
    t.cy = 40;
    t.controls = {platform::Control("c", kCheck, DialogControlClass::Button,
                                    BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 60, 10)};
    const DLGPROC proc = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND) commands.push_back(wParam);
        return TRUE;
    };
    platform::qt::TemplateDialog dialog(t, nullptr, proc, 0, {6, 13});
    auto* box = qobject_cast<QCheckBox*>(dialog.Control(kCheck));
    ASSERT_NE(box, nullptr);
    box->click();
    ASSERT_EQ(commands.size(), 1u);
    // The low word holds the control's id and the high word the notification code, as a Win32
    // dialog procedure expects.
    EXPECT_EQ(commands[0], MAKEWPARAM(kCheck, BN_CLICKED));
}

// A page of 500 x 300 gives line steps of 5 and 3 and page steps of 50 and 30. From the top, one
// page step and one line step down lead to 30 and then 33.
TEST(ScrollViewTest, StepsAreTheHundredthAndTheTenthAndGrowingReturnsTheOffset) {
    testsupport::App();
    platform::qt::ScrollView view;
    auto* page = new QWidget;
    page->setFixedSize(500, 300);
    view.SetPage(page);
    view.resize(200, 150);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.ScrollableSize(), QSize(500, 300));
    EXPECT_EQ(view.LineStep(), QSize(5, 3));
    EXPECT_EQ(view.PageStep(), QSize(50, 30));
    QScrollBar* vertical = view.verticalScrollBar();
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view.Offset().y(), 30);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.Offset().y(), 33);
    vertical->setValue(vertical->maximum());
    const int bottom = vertical->value();
    // A taller view leaves less to scroll, so an offset at the old bottom has to come back to the
    // new maximum.
    view.resize(200, 200);
    QApplication::processEvents();
    EXPECT_LT(view.Offset().y(), bottom) << "no more than the scrollable size scrolled away";
    EXPECT_EQ(view.Offset().y(), vertical->maximum());
    // Now the whole page fits in both directions and nothing may stay scrolled away.
    view.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(view.Offset(), QPoint(0, 0));
}

// Runs the loop as a program's does: waiting for events, for `ms`.
void RunLoopFor(int ms) {
    // exec blocks when no event is left, which gives the hook its wait; the timer ends the loop.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(IdleHookTest, APassFollowsArmingEventsOnlyAndNeverRepeatsOnItsOwn) {
    testsupport::App();
    QApplication::processEvents();
    int passes = 0;
    // Declared after passes, so the hook is gone before the counter its callback refers to.
    platform::qt::IdleHook hook([&] { ++passes; });
    RunLoopFor(30);
    EXPECT_GE(passes, 1) << "the first wait";
    // Waiting with nothing to do runs no further pass: no timer keeps the loop busy.
    const int settled = passes;
    RunLoopFor(200);
    // The timer that ends RunLoopFor is an event as well and may arm one more pass; a hook that
    // repeated by itself would add many in 200 ms.
    EXPECT_LE(passes, settled + 1) << "only the quit of the waiting loop itself";
    // A posted call arms the next pass.
    const int before = passes;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [] {}, Qt::QueuedConnection);
    RunLoopFor(20);
    EXPECT_GT(passes, before);
    // Mouse movement does not.
    QWidget widget;
    widget.show();
    // Showing the widget brings events of its own. They have to be worked off first, so that the
    // hook is disarmed when the mouse event is sent.
    RunLoopFor(20);
    const int afterShow = passes;
    EXPECT_FALSE(hook.Armed());
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers at once without running the loop, so Armed tells the effect of this event
    // alone. The key press below is sent the same way and does arm the hook.
    QApplication::sendEvent(&widget, &move);
    EXPECT_FALSE(hook.Armed());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&widget, &key);
    EXPECT_TRUE(hook.Armed());
    RunLoopFor(20);
    EXPECT_GT(passes, afterShow);
}

}  // namespace
