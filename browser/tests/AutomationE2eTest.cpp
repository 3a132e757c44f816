// Another program drives a browser window through the automation channel: a real
// palisar-browser process started the way Tandrel starts it.
#include "BrowserTestEnvironment.h"
#include "ProxyHttpServer.h"

#include "browser/AutomationClient.h"
#include "browser/AutomationProtocol.h"
#include "browser/AutomationServer.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserSettings.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace testsupport {

using namespace browser;  // the code under test
namespace {

using automation::LaunchOptions;
using automation::RemoteBrowser;

// Ends the browser this test started (by its process id) if the test leaves it running.
class StartedBrowser {
public:
    explicit StartedBrowser(qint64 pid) : pid_(static_cast<pid_t>(pid)) {}
    ~StartedBrowser() {
        if (pid_ <= 0) return;
        QDeadlineTimer deadline(5000);
        while (::kill(pid_, 0) == 0 && !deadline.hasExpired()) QThread::msleep(50);
        if (::kill(pid_, 0) == 0) ::kill(pid_, SIGTERM);
    }
    StartedBrowser(const StartedBrowser&) = delete;
    StartedBrowser& operator=(const StartedBrowser&) = delete;

private:
    pid_t pid_;
};

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        server_.SetHtml("www.example.com", "/home.html", "<html><body>home</body></html>");
        server_.SetHtml("www.example.com", "/other.html", "<html><body>other</body></html>");
        // The browser process inherits the test's environment: its registry and its proxy.
        std::string flags = std::string(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")
                                            ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")
                                            : "") +
                            " --proxy-server=http://127.0.0.1:" + std::to_string(server_.Port());
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
        ASSERT_TRUE(WriteStartPage(QStringLiteral("http://www.example.com/home.html")));
    }

    static std::string Location(RemoteBrowser& browser) {
        platform::ComBstr url;
        if (FAILED(browser.get_LocationURL(url.Put()))) return "<failed>";
        return url.Str();
    }
    static bool WaitForLocation(RemoteBrowser& browser, const std::string& url) {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (Location(browser) == url) return true;
            QThread::msleep(50);
        }
        return false;
    }

    ProxyHttpServer server_;
};

TEST_F(AutomationTest, AStartedBrowserShowsItselfGoesHomeAndTellsItsUrlAndWindow) {
    platform::ComPtr<RemoteBrowser> browser;
    ASSERT_EQ(RemoteBrowser::Create(LaunchOptions{}, &browser), S_OK);
    StartedBrowser started(browser->ProcessId());

    VARIANT_BOOL visible = VARIANT_TRUE;
    ASSERT_EQ(browser->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_FALSE);  // created hidden, as a local server's window is
    ASSERT_EQ(browser->put_Visible(VARIANT_TRUE), S_OK);
    ASSERT_EQ(browser->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);

    HWND hwnd = nullptr;
    ASSERT_EQ(browser->get_HWND(&hwnd), S_OK);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(browser->IsWindow(hwnd));
    EXPECT_FALSE(browser->IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(999999))));

    ASSERT_EQ(browser->GoHome(), S_OK);
    EXPECT_TRUE(WaitForLocation(*browser, "http://www.example.com/home.html"));
    EXPECT_TRUE(server_.WasRequested("www.example.com", "/home.html"));

    platform::ComBstr other("http://www.example.com/other.html");
    ASSERT_EQ(browser->Navigate(other.Get(), nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_TRUE(WaitForLocation(*browser, "http://www.example.com/other.html"));

    // The user closes the window: the browser ends and the window is gone for the client.
    ASSERT_EQ(browser->Quit(), S_OK);
    QDeadlineTimer deadline(20000);
    while (browser->IsWindow(hwnd) && !deadline.hasExpired()) QThread::msleep(50);
    EXPECT_FALSE(browser->IsWindow(hwnd));
    EXPECT_TRUE(FAILED(browser->GoHome()) || !browser->IsConnected());
}

// One request once killed the whole browser: the engine obeys its debug pages for loads
// the browser starts. Another program may open web pages and files only.
TEST_F(AutomationTest, EnginePagesAreRefusedAndTheBrowserLivesOn) {
    platform::ComPtr<RemoteBrowser> browser;
    ASSERT_EQ(RemoteBrowser::Create(LaunchOptions{}, &browser), S_OK);
    StartedBrowser started(browser->ProcessId());
    ASSERT_EQ(browser->GoHome(), S_OK);
    ASSERT_TRUE(WaitForLocation(*browser, "http://www.example.com/home.html"));

    for (const char* address : {"chrome://inducebrowsercrashforrealz", "chrome://kill",
                                "chrome://hang", "view-source:chrome://crash", "chrome://gpu"}) {
        SCOPED_TRACE(address);
        platform::ComBstr url(address);
        EXPECT_EQ(browser->Navigate(url.Get(), nullptr, nullptr, nullptr, nullptr), E_ACCESSDENIED);
    }
    QThread::msleep(500);
    ASSERT_TRUE(browser->IsConnected()) << "the browser ended";
    EXPECT_EQ(Location(*browser), "http://www.example.com/home.html");
    // A home page set to an engine page opens about:blank instead.
    ASSERT_TRUE(WriteStartPage(QStringLiteral("chrome://inducebrowsercrashforrealz")));
    ASSERT_EQ(browser->GoHome(), S_OK);
    EXPECT_TRUE(WaitForLocation(*browser, "about:blank"));
    EXPECT_TRUE(browser->IsConnected());
    ASSERT_EQ(browser->Quit(), S_OK);
}

TEST_F(AutomationTest, TheChannelLivesInAPrivateFolderAndRefusesAForeignOne) {
    QString folder = automation::PrivateFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(automation::IsPrivateFolder(folder));
    QString open = QString::fromStdString(ProcessScratchFolder()) + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    EXPECT_FALSE(automation::IsPrivateFolder(open));
}

// The server in this process, spoken to line by line: odd requests get an error answer,
// an endless line closes the connection, a path outside a private folder is refused.
TEST(AutomationServerTest, AnswersOnlyWellFormedRequestsAndBoundsWhatItReads) {
    BrowserEngine engine(EngineOptions{false, true});
    AutomationServer refused(engine);
    QString open = QString::fromStdString(ProcessScratchFolder()) + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(open));
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_FALSE(refused.Listen(open + QStringLiteral("/socket")));
    EXPECT_FALSE(refused.Listen(QStringLiteral("relative-socket")));

    AutomationServer server(engine);
    QString path = automation::PrivateFolder() + QStringLiteral("/in-process");
    ASSERT_TRUE(server.Listen(path));
    ASSERT_NE(server.Window(), nullptr);
    EXPECT_FALSE(server.Window()->isVisible());

    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(WaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    auto ask = [&](const QByteArray& line) {
        socket.write(line + '\n');
        if (!WaitFor([&] { return socket.canReadLine(); }, 10000)) return QByteArray("<none>");
        return socket.readLine().trimmed();
    };
    struct Case {
        const char* request;
        const char* answer;
    } cases[] = {
        {"get_Visible", "OK 0"}, {"put_Visible 2", "ERR 80070057"}, {"IsWindow x", "ERR 80070057"},
        {"IsWindow 0", "OK 0"},  {"Navigate", "ERR 80070057"},      {"Frobnicate", "ERR 80004001"},
        {"put_Visible 1", "OK"}, {"get_Visible", "OK 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ask(c.request), QByteArray(c.answer)) << c.request;
    QByteArray hwnd = ask("get_HWND");
    ASSERT_TRUE(hwnd.startsWith("OK "));
    EXPECT_EQ(ask("IsWindow " + hwnd.mid(3)), QByteArray("OK 1"));

    // A line longer than the channel allows is not buffered without end.
    socket.write(QByteArray(qsizetype{automation::kMaxLineBytes} * 4, 'x'));
    EXPECT_TRUE(WaitFor([&] { return socket.state() != QLocalSocket::ConnectedState; }, 10000));
}

// A person at the address bar keeps the engine's rules, except for its crash and hang
// pages: typing one used to kill the browser (here: this test process).
TEST(AddressBarTest, TheEnginesCrashPagesAreNotOpenedFromTheAddressBar) {
    BrowserEngine engine(EngineOptions{false, true});
    BrowserWindow* window = engine.CreateBrowserWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    auto* address = window->findChild<QLineEdit*>(QStringLiteral("address"));
    ASSERT_NE(address, nullptr);
    for (const char* typed : {"chrome://inducebrowsercrashforrealz", "CHROME://KILL/",
                              "chrome:crash", "view-source:chrome://hang"}) {
        SCOPED_TRACE(typed);
        address->setText(QString::fromLatin1(typed));
        emit address->returnPressed();
        WaitFor([] { return false; }, 300);
        EXPECT_NE(window->LocationUrl().scheme(), QStringLiteral("chrome"));
        EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("This address is not opened")))
            << window->StatusText().toStdString();
    }
    // Everything else a person types still goes to the engine.
    address->setText(QStringLiteral("about:blank"));
    emit address->returnPressed();
    EXPECT_TRUE(WaitFor([&] { return window->LocationUrl() == QUrl("about:blank"); }, 10000));
    window->close();
}

}  // namespace
}  // namespace testsupport
