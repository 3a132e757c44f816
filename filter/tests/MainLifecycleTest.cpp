// The filter object's life in a scripted browser process: its interface table, SetSite, the
// start-up gate (configuration error, password dialog, browser schedule), the schedule
// timer, and the end and fresh start of its run.
#include "config/PasswordHash.h"
#include "filter/ClassIds.h"
#include "filter/Main.h"
#include "filter/Resources.h"
#include "filter/TypeLib.h"
#include "support/FilterHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ComPtr;
using testsupport::FilterHarness;
using testsupport::Interval;
using testsupport::ScriptedDialog;
using testsupport::SettingsFile;
using Session = testsupport::ScriptedInternetSession;

// Types each password in turn and presses OK.
testsupport::DialogScript TypePasswords(const std::vector<std::string>& passwords) {
    // Captures the list by value, because the script runs only when a window opens and the
    // caller's temporary vector is gone by then. SetText comes before IDOK in each turn, since OK
    // judges the text present at that moment.
    return [passwords](ScriptedDialog& dialog) {
        for (const std::string& password : passwords) {
            dialog.SetText(filter::IDC_PASSWORD, password);
            dialog.Command(IDOK);
        }
    };
}

// Adds up recorded calls, not current registrations: after a run that ended and a second that
// began, Register counts 2 while the session's RegisteredCount is 1.
int Registrations(const FilterHarness& harness, Session::Call::Kind kind) {
    int count = 0;
    for (const auto& call : harness.host.Session()->Calls()) count += call.kind == kind;
    return count;
}

// Each test gets a new fixture and with it a new harness. Settings, dialog scripts and failures to
// inject must be in place before the first OpenWindow, because the gate and the registration run
// inside that call.
class MainLifecycleTest : public ::testing::Test {
protected:
    // A failed ASSERT in a helper returns from the helper only; the test is marked as failed but
    // its body goes on.
    void StoreSettings(SettingsFile& settings) { ASSERT_TRUE(harness_.Store(settings)); }
    // Stores the form MakeStoredPassword derives, not the text itself, and enables the password.
    // Tests that want a plain stored password fill in the settings themselves.
    void StorePassword(const std::string& password) {
        std::string stored;
        ASSERT_TRUE(config::MakeStoredPassword(password, stored));
        SettingsFile settings;
        settings.Password(stored, true);
        StoreSettings(settings);
    }

    FilterHarness harness_;
};

// Checks COM's identity rule: whichever interface is asked for, the answer must lead back to the
// same IUnknown. Clients rely on this to tell whether two pointers mean one object.
TEST_F(MainLifecycleTest, AnswersItsInterfacesAsOneObject) {
    // Goes through one named base, since converting a class with several COM bases straight to
    // IUnknown would be ambiguous.
    IUnknown* self = static_cast<IObjectWithSite*>(harness_.filter.Get());
    const IID answered[] = {IID_IUnknown,          filter::IID_IMain,    IID_IDispatch,
                            IID_IObjectWithSite,   IID_IClassFactory,    IID_IInternetProtocolRoot,
                            IID_IInternetProtocol, IID_IOleCommandTarget};
    for (const IID& iid : answered) {
        ComPtr<IUnknown> answer;
        ASSERT_EQ(self->QueryInterface(iid, answer.PutVoid()), S_OK) << platform::GuidToString(iid);
        EXPECT_TRUE(platform::IsSameObject(answer.Get(), self));
    }
    ComPtr<IUnknown> none;
    // IWebBrowser2 belongs to the window, not to the filter. The refusal must also leave the
    // result pointer empty, so that a caller does not release something it never got.
    EXPECT_EQ(self->QueryInterface(IID_IWebBrowser2, none.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

TEST_F(MainLifecycleTest, SmallInterfacesAnswerAsTheFilterDoes) {
    filter::Main* main = harness_.filter.Get();
    // Starts as a non-null value that is never dereferenced, so the null check after the failed
    // GetSite proves that the call cleared it.
    void* site = reinterpret_cast<void*>(1);
    EXPECT_EQ(main->GetSite(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(main->GetSite(IID_IUnknown, &site), E_FAIL);
    EXPECT_EQ(site, nullptr);

    OLECMD commands[2] = {{1, 0}, {2, 0}};
    EXPECT_EQ(main->QueryStatus(nullptr, 2, nullptr, nullptr), E_POINTER);
    // Both entries start with flags of 0. After a query for two commands only the first is
    // enabled, and the second keeps its 0.
    EXPECT_EQ(main->QueryStatus(nullptr, 2, commands, nullptr), S_OK);
    EXPECT_EQ(commands[0].cmdf, OLECMDF_ENABLED);
    EXPECT_EQ(commands[1].cmdf, 0u);
    EXPECT_EQ(main->QueryStatus(nullptr, 0, commands + 1, nullptr), S_OK);
    EXPECT_EQ(commands[1].cmdf, 0u) << "no command, nothing written";
    EXPECT_EQ(main->Exec(nullptr, 1, 0, nullptr, nullptr), S_OK);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The call succeeds with an empty parameter block but not with a null one, so the block itself
    // is required even when it carries no arguments.
    EXPECT_EQ(main->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(main->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    UINT count = 0;
    EXPECT_EQ(main->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(main->GetTypeInfo(0, 0, info.Put()), S_OK);
    const filter::TypeDescription* type = filter::Describe(info.Get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->guid, filter::IID_IMain);
    EXPECT_EQ(type->documentation, "IMain Interface");
    // A writable array, because LPOLESTR points to non-const characters and a string literal may
    // not be passed as one.
    char name[] = "Anything";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(main->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

// The refusal must come before the start-up work: a null site leaves the filter not running.
TEST_F(MainLifecycleTest, NullSiteIsRefused) {
    EXPECT_EQ(harness_.filter->SetSite(nullptr), E_POINTER);
    EXPECT_FALSE(harness_.filter->IsRunning());
}

// A shell window must leave no trace: no sink, no entry in the window list, no message and no call
// on the session. The run stays unstarted, so a later browser window would still be the first one.
TEST_F(MainLifecycleTest, ShellWindowsAreNeitherAttachedNorGated) {
    // No settings at all: a gate would complain.
    const auto shell = harness_.OpenWindow(true);
    EXPECT_EQ(shell->SinkCount(), 0u);
    EXPECT_EQ(harness_.filter->WindowCount(), 0u);
    EXPECT_TRUE(harness_.host.MessageBoxes().empty());
    EXPECT_TRUE(harness_.host.Session()->Calls().empty());
    EXPECT_FALSE(harness_.filter->IsRunning());
}

// The failure costs only the first window. The run itself goes on: the handler is registered, and
// the second window opens with no new message, no Quit and no restriction. No timer is started, as
// there is no schedule to watch.
TEST_F(MainLifecycleTest, MissingConfigurationIsReportedOnceAndClosesTheFirstWindow) {
    const auto first = harness_.OpenWindow();
    const auto boxes = harness_.host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Config file for Palisar is invalid or not found");
    EXPECT_EQ(boxes[0].caption, "Errro");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(first->QuitCount(), 1);
    // The closed window is still registered until its OnQuit; the handler is registered.
    EXPECT_EQ(harness_.filter->WindowCount(), 1u);
    EXPECT_EQ(Registrations(harness_, Session::Call::Kind::Register), 1);
    EXPECT_TRUE(harness_.host.Timers().empty());

    const auto second = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.MessageBoxes().size(), 1u);
    EXPECT_EQ(second->QuitCount(), 0);
    // Without settings nothing is restricted.
    EXPECT_FALSE(second->BeforeNavigate2("http://anything.example/"));
}

TEST_F(MainLifecycleTest, TheCauseOfAFailedFirstLoadGoesToStandardError) {
    // Capturing has to begin before the window opens, since the load and its log line happen
    // inside OpenWindow.
    testing::internal::CaptureStderr();
    const auto first = harness_.OpenWindow();
    const std::string log = testing::internal::GetCapturedStderr();
    // The box keeps its text and shows why under it; the log says why too.
    ASSERT_EQ(harness_.host.MessageBoxes().size(), 1u);
    EXPECT_EQ(harness_.host.MessageBoxes()[0].text,
              "Config file for Palisar is invalid or not found");
    EXPECT_EQ(harness_.host.MessageBoxes()[0].detail, "no settings document is configured");
    EXPECT_NE(log.find("palisar: settings not loaded: no settings document is configured"),
              std::string::npos)
        << log;
}

TEST_F(MainLifecycleTest, InvalidDocumentIsReportedLikeAMissingOne) {
    // The document can be found and parsed but has no mode under general. The detail names both
    // the file and the path of the missing element, which tells this case from a missing location.
    const std::string path = harness_.scratch.WriteFile("bad.xml", "<Palisar><general/></Palisar>");
    ASSERT_TRUE(testsupport::StoreLocation(path));
    const auto first = harness_.OpenWindow();
    ASSERT_EQ(harness_.host.MessageBoxes().size(), 1u);
    EXPECT_EQ(harness_.host.MessageBoxes()[0].detail,
              path + ": missing element Palisar/general/mode");
    EXPECT_EQ(first->QuitCount(), 1);
}

// Traces the three tries: "wrong" fails, "S3CRET" fails because case counts, "s3cret" is accepted.
// Two failures give two warnings in the same dialog, which stays open between them.
TEST_F(MainLifecycleTest, RightPasswordAtTheThirdTryLetsTheBrowserRun) {
    StorePassword("s3cret");
    harness_.host.QueueDialogScript(TypePasswords({"wrong", "S3CRET", "s3cret"}));
    const auto first = harness_.OpenWindow();
    const auto dialogs = harness_.host.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].result, IDOK);
    const auto boxes = harness_.host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Please Try Again");
        EXPECT_EQ(box.caption, "Invalid password");
        EXPECT_NE(box.owner, nullptr) << "owned by the dialog";
    }
    EXPECT_EQ(first->QuitCount(), 0);
    // With a password the process runs without timer and reload thread.
    EXPECT_TRUE(harness_.host.Timers().empty());
    EXPECT_FALSE(harness_.filter->ReloadThreadStarted());
    EXPECT_EQ(first->SinkCount(), 1u);
}

// The third wrong password brings no warning: the dialog ends with IDCANCEL instead, so three
// failures give two boxes. The window is then told to quit, as after a cancel by the user.
TEST_F(MainLifecycleTest, ThreeWrongPasswordsCloseTheWindowAfterTwoWarnings) {
    StorePassword("s3cret");
    harness_.host.QueueDialogScript(TypePasswords({"a", "b", "c"}));
    const auto first = harness_.OpenWindow();
    const auto dialogs = harness_.host.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].result, IDCANCEL);
    EXPECT_FALSE(dialogs[0].forced) << "the dialog closed itself";
    EXPECT_EQ(harness_.host.MessageBoxes().size(), 2u);
    EXPECT_EQ(first->QuitCount(), 1);
}

// OK on an empty field gives one warning and leaves the dialog open, which is why the script can
// still send IDCANCEL, the command Escape stands for in a dialog. Cancelling closes the window
// after a single wrong try.
TEST_F(MainLifecycleTest, EmptyPasswordCountsAsWrongAndEscapeCloses) {
    StorePassword("s3cret");
    harness_.host.QueueDialogScript([](ScriptedDialog& dialog) {
        dialog.SetText(filter::IDC_PASSWORD, "");
        dialog.Command(IDOK);
        dialog.Command(IDCANCEL);  // Escape
    });
    const auto first = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.MessageBoxes().size(), 1u);
    ASSERT_EQ(harness_.host.Dialogs().size(), 1u);
    EXPECT_EQ(harness_.host.Dialogs()[0].result, IDCANCEL);
    EXPECT_EQ(first->QuitCount(), 1);
}

// The stored value is the text itself here, without MakeStoredPassword. "plain" differs only in
// case and costs one warning, then "Plain" is accepted.
TEST_F(MainLifecycleTest, PlainStoredPasswordMatchesExactly) {
    SettingsFile settings;
    settings.Password("Plain", true);
    StoreSettings(settings);
    harness_.host.QueueDialogScript(TypePasswords({"plain", "Plain"}));
    const auto first = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.Dialogs()[0].result, IDOK);
    EXPECT_EQ(harness_.host.MessageBoxes().size(), 1u);
    EXPECT_EQ(first->QuitCount(), 0);
}

// Pins the layout of the dialog template, whose positions and sizes are in dialog units, not
// pixels. It also checks what happens when the dialog opens: the focus goes to the password field
// and the dialog is centered.
TEST_F(MainLifecycleTest, PasswordDialogIsResource206) {
    StorePassword("pw");
    harness_.host.QueueDialogScript(TypePasswords({"pw"}));
    harness_.OpenWindow();
    const auto dialogs = harness_.host.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // Refers into the local copy of the dialog list, which therefore has to outlive it.
    const platform::DialogTemplate& t = dialogs[0].dialogTemplate;
    EXPECT_EQ(t.caption, "Palisar");
    EXPECT_EQ(t.cx, 182);
    EXPECT_EQ(t.cy, 66);
    EXPECT_EQ(t.fontName, "MS Sans Serif");
    EXPECT_EQ(t.fontPointSize, 8);
    const platform::DialogControl* edit = t.FindControl(filter::IDC_PASSWORD);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->style & ES_PASSWORD);
    EXPECT_TRUE(edit->style & ES_AUTOHSCROLL);
    EXPECT_EQ(edit->x, 45);
    EXPECT_EQ(edit->y, 25);
    const platform::DialogControl* ok = t.FindControl(IDOK);
    ASSERT_NE(ok, nullptr);
    // The button's kind sits in the low bits of the style, next to unrelated flags, so it is
    // masked out before comparing.
    EXPECT_EQ(ok->style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    bool icon = false;
    for (const auto& control : t.controls) icon |= control.iconId == filter::IDI_PALISAR;
    EXPECT_TRUE(icon);
    EXPECT_EQ(dialogs[0].focusIdAfterInit, filter::IDC_PASSWORD);
    EXPECT_TRUE(dialogs[0].centered);
}

// Only one script is queued, and only one dialog may appear: the answer given for the first window
// holds for the second while the run lasts.
TEST_F(MainLifecycleTest, OnlyTheFirstWindowIsGated) {
    StorePassword("pw");
    harness_.host.QueueDialogScript(TypePasswords({"pw"}));
    harness_.OpenWindow();
    const auto second = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.Dialogs().size(), 1u);
    EXPECT_EQ(second->QuitCount(), 0);
    EXPECT_EQ(harness_.filter->WindowCount(), 2u);
}

// An enabled password that is empty opens no dialog. The gate goes on to the browser schedule, and
// as that is always disabled here, the window is closed.
TEST_F(MainLifecycleTest, EnabledEmptyPasswordChecksTheScheduleInstead) {
    SettingsFile settings;
    settings.Password("", true).BrowserSchedule(config::DisableAlways);
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    EXPECT_TRUE(harness_.host.Dialogs().empty());
    EXPECT_EQ(first->QuitCount(), 1);
    EXPECT_TRUE(harness_.host.MessageBoxes().empty()) << "closed at start without a message";
}

// 10:00 lies between 9:00 and 17:00, so the gate closes the window itself and starts no timer. It
// does so without the message that the timer shows when an interval begins later.
TEST_F(MainLifecycleTest, BrowserStartedInsideItsIntervalClosesAtOnce) {
    SettingsFile settings;
    settings.BrowserSchedule(config::DisableInInterval, Interval{9, 0, 17, 0});
    StoreSettings(settings);
    harness_.host.SetLocalTime(10, 0);
    const auto first = harness_.OpenWindow();
    EXPECT_EQ(first->QuitCount(), 1);
    EXPECT_TRUE(harness_.host.MessageBoxes().empty());
    EXPECT_TRUE(harness_.host.Timers().empty());
}

// Both windows open at 08:59, one minute before the interval. The same timer fires twice: at 08:59
// nothing happens, at 09:00 both windows quit, so the starting minute belongs to the interval.
// There is one message for the whole browser, not one per window.
TEST_F(MainLifecycleTest, TimerClosesEveryWindowWhenTheIntervalBegins) {
    SettingsFile settings;
    settings.BrowserSchedule(config::DisableInInterval, Interval{9, 0, 17, 0});
    StoreSettings(settings);
    harness_.host.SetLocalTime(8, 59);
    const auto first = harness_.OpenWindow();
    const auto second = harness_.OpenWindow();
    ASSERT_EQ(first->QuitCount(), 0);
    const auto timers = harness_.host.Timers();
    ASSERT_EQ(timers.size(), 1u);
    // Two ticks a minute: schedules are set in whole minutes, so a starting minute does not slip
    // by between ticks.
    EXPECT_EQ(timers[0].elapseMs, 30000u);

    ASSERT_TRUE(harness_.host.FireTimer(timers[0].id));
    EXPECT_TRUE(harness_.host.MessageBoxes().empty()) << "08:59 is outside the interval";

    const HWND foreground = second->Window();
    // Must be set before the timer fires, because the message box takes the foreground window of
    // that moment as its owner.
    harness_.host.SetForegroundWindowForTest(foreground);
    harness_.host.SetLocalTime(9, 0);
    ASSERT_TRUE(harness_.host.FireTimer(timers[0].id));
    const auto boxes = harness_.host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Internet Explorer is stopped");
    // The literal above pins the wording; this line pins that the resource string is the same
    // text.
    EXPECT_EQ(boxes[0].text, filter::LoadResourceString(filter::IDS_IE_STOPPED));
    EXPECT_EQ(boxes[0].caption, "Palisar");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, foreground);
    EXPECT_EQ(first->QuitCount(), 1);
    EXPECT_EQ(second->QuitCount(), 1);
}

// With both schedules always disabled, the filter's own one wins: a filter that is switched off
// does not close the browser, neither at the gate nor on a timer tick.
TEST_F(MainLifecycleTest, InactiveFilterNeverEnforcesTheBrowserSchedule) {
    SettingsFile settings;
    settings.BrowserSchedule(config::DisableAlways).SelfSchedule(config::DisableAlways);
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    EXPECT_EQ(first->QuitCount(), 0);
    harness_.host.FireAllTimers();
    EXPECT_TRUE(harness_.host.MessageBoxes().empty());
    EXPECT_EQ(first->QuitCount(), 0);
}

// The filter's own interval is 12:30 to 13:00, and the test relies on the harness's clock starting
// outside it. BeforeNavigate2 returns true for a cancelled navigation, so the same address is
// first blocked and then let through. Timers are fired after the clock is moved, because the tick
// is what looks at the schedule again.
TEST_F(MainLifecycleTest, TimerReevaluatesTheFiltersOwnSchedule) {
    SettingsFile settings;
    settings.Mode(config::OnlyAllowedSites)
        .SelfSchedule(config::DisableInInterval, Interval{12, 30, 13, 0});
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    EXPECT_TRUE(first->BeforeNavigate2("http://not.allowed.example/"));
    harness_.host.SetLocalTime(12, 30);
    harness_.host.FireAllTimers();
    EXPECT_FALSE(first->BeforeNavigate2("http://not.allowed.example/"));
}

// Closing one of two windows changes nothing for the run: the timer stays and nothing is
// unregistered. Only when the last one goes do the timer, the registration and the running state
// go with it.
TEST_F(MainLifecycleTest, LastWindowQuittingEndsTheRun) {
    SettingsFile settings;
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    const auto second = harness_.OpenWindow();
    ASSERT_TRUE(harness_.filter->IsRunning());
    ASSERT_TRUE(harness_.CloseWindow(*first));
    EXPECT_EQ(harness_.host.Timers().size(), 1u);
    EXPECT_EQ(Registrations(harness_, Session::Call::Kind::Unregister), 0);
    ASSERT_TRUE(harness_.CloseWindow(*second));
    EXPECT_TRUE(harness_.host.Timers().empty());
    EXPECT_EQ(Registrations(harness_, Session::Call::Kind::Unregister), 1);
    EXPECT_EQ(harness_.host.Session()->RegisteredCount(), 0u);
    EXPECT_FALSE(harness_.filter->IsRunning());
}

// The choice for a window that comes after the last one quit: a fresh run. The gate and the
// registration run anew on a newly obtained session; the reload thread is not doubled.
TEST_F(MainLifecycleTest, WindowAfterTheLastQuitStartsAFreshRun) {
    // The first run starts with valid settings, so it shows no message. The location is removed
    // between the runs, which makes the second gate visible: it has to complain once and close the
    // new window.
    SettingsFile settings;
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    ASSERT_TRUE(harness_.filter->ReloadThreadStarted());
    ASSERT_TRUE(harness_.CloseWindow(*first));
    ASSERT_FALSE(harness_.filter->IsRunning());

    ASSERT_TRUE(testsupport::RemoveLocation());  // the new gate must notice
    const auto later = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.MessageBoxes().size(), 1u);
    EXPECT_EQ(later->QuitCount(), 1);
    // Counts the registrations of both runs. The first was undone when its window closed, so just
    // one is in force afterwards.
    EXPECT_EQ(Registrations(harness_, Session::Call::Kind::Register), 2);
    EXPECT_EQ(harness_.host.Session()->RegisteredCount(), 1u);
    EXPECT_TRUE(harness_.filter->IsRunning());
}

// The timer must be gone when the run ends and be set anew for the next one; a start that happened
// only once per filter object would leave later windows without schedule checks.
TEST_F(MainLifecycleTest, FreshRunRestartsTheTimer) {
    SettingsFile settings;
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    ASSERT_TRUE(harness_.CloseWindow(*first));
    ASSERT_TRUE(harness_.host.Timers().empty());
    const auto later = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.Timers().size(), 1u);
    EXPECT_EQ(later->QuitCount(), 0);
}

// Without a session there is nothing to register with, but navigation is filtered through the
// window's own events and does not depend on it. The second window checks that the missing session
// does not make the filter take it for another first window and ask for the password again.
TEST_F(MainLifecycleTest, WithoutASessionWindowsAreStillFilteredAndGatedOnce) {
    harness_.host.SetSessionAvailable(false);
    SettingsFile settings;
    settings.DisBanned(true).Banned({"ads.example.net"}).Password("pw", true);
    StoreSettings(settings);
    harness_.host.QueueDialogScript(TypePasswords({"pw"}));
    const auto first = harness_.OpenWindow();
    const auto second = harness_.OpenWindow();
    EXPECT_EQ(harness_.host.Dialogs().size(), 1u) << "the gate runs once, session or not";
    EXPECT_TRUE(first->BeforeNavigate2("http://ads.example.net/"));
    EXPECT_TRUE(second->BeforeNavigate2("http://ads.example.net/"));
}

// The failure is armed before the window opens, because registration happens in that call. The
// window still gets its sink, and the end of the run must remember that the registration failed
// and leave out the matching unregister.
TEST_F(MainLifecycleTest, FailedRegistrationStillAttachesWindows) {
    harness_.host.Session()->FailNextRegister(E_FAIL);
    SettingsFile settings;
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    EXPECT_EQ(first->SinkCount(), 1u);
    EXPECT_FALSE(harness_.Protocol());
    ASSERT_TRUE(harness_.CloseWindow(*first));
    EXPECT_EQ(Registrations(harness_, Session::Call::Kind::Unregister), 0)
        << "nothing registered, nothing to unregister";
}

// OpenWindow has already attached this browser, so the explicit SetSite is the second one. It must
// be recognised as the same window: a second sink would deliver every event twice, and a second
// entry would keep the run from ending when the window quits.
TEST_F(MainLifecycleTest, SameSiteTwiceKeepsOneSink) {
    SettingsFile settings;
    StoreSettings(settings);
    const auto first = harness_.OpenWindow();
    harness_.filter->SetSite(static_cast<IWebBrowser2*>(first.Get()));
    EXPECT_EQ(harness_.filter->WindowCount(), 1u);
    EXPECT_EQ(first->SinkCount(), 1u);
}

}  // namespace
