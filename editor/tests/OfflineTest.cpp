// The offline toggle and its pane, on the user's shared connected state: toggled here and
// read back through InternetQueryOptionA, and changed by another program, which shows at
// the next idle pass.

#include <QMouseEvent>
#include <QTest>

#include "FrameFixture.h"
#include "testsupport/ChildProcess.h"
#include "RecordingSiteList.h"
#include "editor/CategoryTree.h"
#include "editor/EditorResources.h"
#include "editor/EditorStatusBar.h"
#include "platform/InternetOption.h"
#include "platform/qt/IdleHook.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

DWORD ConnectedState() {
    DWORD state = 0;
    DWORD size = sizeof state;
    EXPECT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &size));
    return state;
}

int RunSwitch(const char* state) {
    const auto result = testsupport::RunChild(QUILLET_TEST_OFFLINE, {state});
    return result.exited ? result.exitCode : -1;
}

class OfflineTest : public FrameFixture {};

TEST_F(OfflineTest, WorkOfflineTogglesTheSharedStateAndTwiceReturnsIt) {
    EditorFrame& frame = StartFrame();
    ASSERT_EQ(ConnectedState(), INTERNET_STATE_CONNECTED);
    // As the menu delivers it: a command that arrives with an event, so an idle pass follows.
    const auto chooseWorkOffline = [&frame] {
        frame.Post([&frame] { frame.OnCommand(ID_WORK_OFFLINE); });
        Settle();
    };
    chooseWorkOffline();
    EXPECT_EQ(ConnectedState() & INTERNET_STATE_DISCONNECTED_BY_USER,
              INTERNET_STATE_DISCONNECTED_BY_USER);
    EXPECT_TRUE(frame.CommandState().IsChecked(ID_WORK_OFFLINE));
    EXPECT_EQ(frame.Status()->Offline()->Text(), QStringLiteral("Working Offline"));
    EXPECT_EQ(frame.Status()->Offline()->IconId(), IDI_OFFLINE);
    chooseWorkOffline();
    EXPECT_EQ(ConnectedState(), INTERNET_STATE_CONNECTED);
    EXPECT_FALSE(frame.CommandState().IsChecked(ID_WORK_OFFLINE));
    EXPECT_EQ(frame.Status()->Offline()->Text(), QStringLiteral("Working Online"));
    EXPECT_EQ(frame.Status()->Offline()->IconId(), IDI_ONLINE);
}

TEST_F(OfflineTest, AChangeByAnotherProgramShowsAtTheNextIdlePass) {
    SiteListState list;
    list.selected = 1;
    list.count = 1;
    EditorFrame::Options options;
    options.siteLists = RecordingFactory(list);
    EditorFrame& frame = StartFrame(std::move(options));
    Select(CATEGORY_ALLOWED);
    ASSERT_TRUE(frame.CommandState().IsEnabled(ID_SITE_CHECK));
    ASSERT_EQ(RunSwitch("offline"), 0);
    const long long passes = frame.Idle()->Passes();
    EXPECT_EQ(frame.Status()->Offline()->Text(), QStringLiteral("Working Online"))
        << "nothing happened in this program yet";
    // Any event (here the user's click on the tree) brings the next idle pass.
    QTest::mouseClick(frame.Tree()->viewport(), Qt::LeftButton, {},
                      frame.Tree()->visualItemRect(frame.Tree()->AllowedNode()).center());
    Settle();
    EXPECT_GT(frame.Idle()->Passes(), passes);
    EXPECT_EQ(frame.Status()->Offline()->Text(), QStringLiteral("Working Offline"));
    EXPECT_TRUE(frame.CommandState().IsChecked(ID_WORK_OFFLINE));
    // Check Hyperlink goes grey at the next update of the site commands.
    frame.PostUpdateCommands();
    Settle();
    EXPECT_FALSE(frame.CommandState().IsEnabled(ID_SITE_CHECK));
    ASSERT_EQ(RunSwitch("online"), 0);
}

TEST_F(OfflineTest, ADoubleClickOnTheOfflinePaneTogglesAndElsewhereNothing) {
    EditorFrame& frame = StartFrame();
    QTest::mouseDClick(frame.Status()->DefaultPane(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(ConnectedState(), INTERNET_STATE_CONNECTED);
    QTest::mouseDClick(frame.Status()->Offline(), Qt::LeftButton);
    Settle();
    EXPECT_NE(ConnectedState() & INTERNET_STATE_DISCONNECTED_BY_USER, 0u);
    EXPECT_EQ(frame.Status()->Offline()->Text(), QStringLiteral("Working Offline"));
}

}  // namespace
}  // namespace testsupport
