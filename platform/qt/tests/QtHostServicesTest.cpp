// The Qt host services at the boundary platform code uses: message boxes (seam and real),
// timers on the event loop, window liveness, the session and the clock.
#include "platform/qt/QtHostServices.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "platform/InternetSession.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/WindowRegistry.h"
#include "platform/testsupport/ScriptedInternetSession.h"

namespace {

// Calls the platform's functions (MessageBoxA, SetTimer, IsWindow, GetLocalTime) through an
// installed QtHostServices and checks both what Qt shows and what the caller gets back. Each test
// has its own host, but the message box answers and the record of boxes are reached through free
// functions, so SetUp clears them. A queued or default answer returns without showing a box.
// Otherwise a real box runs and blocks the call, so WhenModal must be set up before it.
class QtHostServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::App();
        // This also switches off AnswerMessageBoxesByDefault. A default left on by an earlier test
        // would keep the real boxes from showing.
        platform::qt::ClearMessageBoxAnswers();
        platform::qt::ClearRecordedMessageBoxes();
    }
    platform::qt::QtHostServices host;
    // Declared after host, so it is destroyed first, while the host it points to is still alive.
    platform::ScopedHostServices installed{&host};
};

TEST_F(QtHostServicesTest, MessageBoxSeamAnswersAndRecords) {
    QWidget owner;
    // Answers are used up in the order they were queued: IDNO goes to the first box, IDCANCEL to
    // the second.
    platform::qt::SetNextMessageBoxAnswer(IDNO);
    platform::qt::SetNextMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(platform::qt::HwndFor(&owner), "Save changes?", "Quillet",
                          MB_YESNOCANCEL | MB_ICONWARNING),
              IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Internet Explorer is stopped", "Palisar", MB_ICONERROR),
              IDCANCEL);
    const auto boxes = platform::qt::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Save changes?");
    EXPECT_EQ(boxes[0].caption, "Quillet");
    EXPECT_EQ(boxes[0].parent, &owner);
    // The recorded type still holds the icon bits: 0x33 here, of which the mask keeps 0x03, the
    // button set.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(boxes[1].parent, nullptr);
    EXPECT_EQ(boxes[1].caption, "Palisar");
}

TEST_F(QtHostServicesTest, DefaultAnswerIsTheFirstButtonAndAQueuedAnswerWins) {
    platform::qt::AnswerMessageBoxesByDefault(true);
    const std::pair<UINT, int> firstButtons[] = {
        {MB_OK, IDOK},           {MB_OKCANCEL, IDOK},       {MB_YESNO, IDYES},
        {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const auto& [type, first] : firstButtons) {
        // The second button as the box's default changes nothing: the answer is the first.
        EXPECT_EQ(MessageBoxA(nullptr, "text", "Caption", type | MB_DEFBUTTON2), first) << type;
    }
    // A queued answer beats the default for one call only; the next box gets the default IDYES
    // again.
    platform::qt::SetNextMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "queued", "Caption", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "default again", "Caption", MB_YESNO), IDYES);
    // Boxes answered by default and from the queue are both recorded: 6 + 2 = 8.
    EXPECT_EQ(platform::qt::RecordedMessageBoxes().size(), std::size(firstButtons) + 2);
}

TEST_F(QtHostServicesTest, ClearingTheAnswersShowsBoxesAgain) {
    platform::qt::AnswerMessageBoxesByDefault(true);
    platform::qt::ClearMessageBoxAnswers();
    bool shown = false;
    testsupport::WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = true;
        // No is not the first button, so IDNO cannot come from a default answer that is still in
        // force.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageBoxA(nullptr, "shown", "Caption", MB_YESNO), IDNO);
    EXPECT_TRUE(shown);
}

TEST_F(QtHostServicesTest, ShownMessageBoxMapsButtonsAndKeysToThePlatformsAnswers) {
    struct Case {
        const char* name;
        UINT type;
        std::function<void(QMessageBox*)> act;
        int expected;
    } cases[] = {
        {"No clicked", MB_YESNO, [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, IDNO},
        {"Escape on Yes/No/Cancel", MB_YESNOCANCEL,
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, IDCANCEL},
        {"Escape on a lone OK", MB_OK, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); },
         IDOK},
        {"Enter takes the second default button", MB_OKCANCEL | MB_DEFBUTTON2,
         [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, IDCANCEL},
        {"Retry clicked", MB_RETRYCANCEL,
         [](QMessageBox* b) { b->button(QMessageBox::Retry)->click(); }, IDRETRY},
    };
    for (const Case& c : cases) {
        QString shownText;
        // Starts as a value the check below rejects, so the test cannot pass unless the action
        // really ran.
        Qt::TextFormat format = Qt::AutoText;
        testsupport::WhenModal<QMessageBox>([&](QMessageBox* box) {
            shownText = box->text();
            format = box->textFormat();
            // Runs inside the event loop of the MessageBoxA call below, so the locals captured by
            // reference are still alive.
            c.act(box);
        });
        // Under Qt's automatic format this text would be taken as rich text and lose its tags; the
        // box has to show it literally.
        EXPECT_EQ(MessageBoxA(nullptr, "<b>not markup</b>", "Caption", c.type), c.expected)
            << c.name;
        EXPECT_EQ(shownText, "<b>not markup</b>") << c.name;
        EXPECT_EQ(format, Qt::PlainText) << c.name;
    }
    EXPECT_EQ(platform::qt::RecordedMessageBoxes().size(), 5u);
}

TEST_F(QtHostServicesTest, ADetailShowsUnderTheFixedTextAsPlainText) {
    QString text;
    QString detail;
    Qt::TextFormat detailFormat = Qt::AutoText;
    testsupport::WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        detail = box->informativeText();
        // The label is found by the object name Qt gives it. If it is not found, detailFormat
        // stays AutoText and the check below fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            detailFormat = label->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBoxDetailA(nullptr, "Config file for Palisar is invalid or not found",
                                "http://h/<b>a.xml: HTTP 404", "Errro", MB_OK),
              IDOK);
    EXPECT_EQ(text, "Config file for Palisar is invalid or not found");
    EXPECT_EQ(detail, "http://h/<b>a.xml: HTTP 404");
    EXPECT_EQ(detailFormat, Qt::PlainText);
    // A box without one has none, through either call.
    platform::qt::SetNextMessageBoxAnswer(IDOK);
    // The answer queued above lets this call return without a user; the null detail is recorded as
    // an empty string.
    MessageBoxDetailA(nullptr, "text", nullptr, "Caption", MB_OK);
    const auto boxes = platform::qt::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].detail, "http://h/<b>a.xml: HTTP 404");
    EXPECT_TRUE(boxes[1].detail.isEmpty());
}

// The timer callback is a plain function with no room for captured state, so it reports through
// these globals. The test resets the count before it starts a timer.
int ticks = 0;
UINT_PTR tickedId = 0;
void Tick(HWND, UINT, UINT_PTR id, DWORD) {
    ++ticks;
    tickedId = id;
}

TEST_F(QtHostServicesTest, TimerFiresFromTheEventLoopUntilKilled) {
    ticks = 0;
    // With no window the id passed in does not count; the returned id is the one to use for
    // KillTimer.
    const UINT_PTR id = SetTimer(nullptr, 0, 5, Tick);
    ASSERT_NE(id, 0u);
    // Three ticks show that the timer repeats. The 5 seconds are only an upper limit for a slow
    // machine.
    EXPECT_TRUE(QTest::qWaitFor([] { return ticks >= 3; }, 5000));
    EXPECT_EQ(tickedId, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
    const int after = ticks;
    // Eight periods of 5 ms, long enough for a timer that was still alive to show itself.
    QTest::qWait(40);
    EXPECT_EQ(ticks, after);
    EXPECT_FALSE(KillTimer(nullptr, id));

    const UINT_PTR other = SetTimer(nullptr, 0, 5, Tick);
    // A killed id is not handed out again to the next timer, so a caller still holding the old one
    // cannot stop the new timer by mistake.
    EXPECT_NE(other, id);
    EXPECT_TRUE(KillTimer(nullptr, other));
}

TEST_F(QtHostServicesTest, WindowHandlesLiveExactlyAsLongAsTheirWidgets) {
    auto* widget = new QWidget;
    HWND hwnd = platform::qt::HwndFor(widget);
    EXPECT_EQ(platform::qt::HwndFor(widget), hwnd) << "stable";
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(platform::qt::WidgetFor(hwnd), widget);
    delete widget;
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(platform::qt::WidgetFor(hwnd), nullptr);

    // A new widget never gets an old handle, even at the same address.
    auto* next = new QWidget;
    EXPECT_NE(platform::qt::HwndFor(next), hwnd);
    delete next;
}

TEST_F(QtHostServicesTest, ActiveAndForegroundWindowsAreTheShownOne) {
    QWidget window;
    window.setWindowTitle("browser");
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop, so the active window can be checked only after
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(GetActiveWindow(), platform::qt::HwndFor(&window));
    EXPECT_EQ(GetForegroundWindow(), platform::qt::HwndFor(&window));
    EXPECT_TRUE(SetForegroundWindow(platform::qt::HwndFor(&window)));
    char title[32];
    // The result is the number of characters without the terminating zero: 7 for "browser".
    EXPECT_EQ(GetWindowTextA(platform::qt::HwndFor(&window), title, sizeof title), 7);
    EXPECT_STREQ(title, "browser");
}

TEST_F(QtHostServicesTest, SessionAndClockComeFromTheProgram) {
    IInternetSession* session = nullptr;
    EXPECT_EQ(CoInternetGetSession(0, &session, 0), E_FAIL) << "none set";
    auto scripted = platform::MakeComObject<testsupport::ScriptedInternetSession>();
    host.SetInternetSession(scripted.Get());
    ASSERT_EQ(CoInternetGetSession(0, &session, 0), S_OK);
    // The cast compares interface pointers; the address of the object itself may differ from that
    // of its interface.
    EXPECT_EQ(session, static_cast<IInternetSession*>(scripted.Get()));
    // The call handed out a reference that belongs to the caller.
    session->Release();
    // The fixture's host outlives this test body, while scripted goes at its end, so the session
    // is taken out first.
    host.SetInternetSession(nullptr);

    SYSTEMTIME fixed{};
    fixed.wHour = 17;
    fixed.wMinute = 1;
    host.SetClockForTest(fixed);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wHour, 17);
    EXPECT_EQ(now.wMinute, 1);
    host.SetClockForTest(std::nullopt);
    GetLocalTime(&now);
    // The fixed time had year 0, so a current year shows that the running clock is back.
    EXPECT_GE(now.wYear, 2024);
}

}  // namespace
