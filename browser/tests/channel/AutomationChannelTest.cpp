// The automation socket under a hostile or careless peer: answers that are never read stay
// bounded, peers beyond the limit are closed, running out of descriptors drops peers and
// never the channel, a removed socket file is made again, an endless line closes its peer.
#include "browser/AutomationChannel.h"
#include "browser/AutomationDispatcher.h"
#include "browser/AutomationProtocol.h"
#include "browser/NavigationRules.h"

#include "ChannelTestSupport.h"
#include "support/RecordingBrowser.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <random>
#include <dirent.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

using namespace browser;  // the code under test
namespace {

using automation::AutomationChannel;
using automation::ChannelLimits;

class AutomationChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreApp();
        path_ = automation::PrivateFolder() + QStringLiteral("/channel-test");
        ASSERT_FALSE(automation::PrivateFolder().isEmpty());
    }

    std::unique_ptr<AutomationChannel> Listening(ChannelLimits limits,
                                                 automation::AnswerFn answer = Echo()) {
        auto channel = std::make_unique<AutomationChannel>(std::move(answer), limits);
        EXPECT_TRUE(channel->Listen(path_));
        return channel;
    }
    static automation::AnswerFn Echo() {
        return [](const QByteArray& request) { return "OK " + request; };
    }

    ScratchUser scratch_;  // a private runtime folder of this test
    QString path_;
};

TEST_F(AutomationChannelTest, AnswersEachLineAndRefusesAPathOutsideAPrivateFolder) {
    auto channel = Listening(automation::DefaultChannelLimits());
    EXPECT_TRUE(QFileInfo(path_).exists());
    RawClient client(path_);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask("one"), "OK one");
    EXPECT_EQ(client.Ask("two\r"), "OK two");
    EXPECT_EQ(automation::DefaultChannelLimits().maxConnections, 64);
    EXPECT_EQ(automation::DefaultChannelLimits().maxPendingOutput, 1024 * 1024);

    AutomationChannel other(Echo());
    EXPECT_FALSE(other.Listen(path_)) << "the path is taken";
    EXPECT_FALSE(other.Listen(QStringLiteral("relative")));
    EXPECT_FALSE(other.Listen(QStringLiteral("/tmp/not-private-socket")));
}

// A peer that sends requests and never reads the answers once grew the browser by
// gigabytes. Now the channel stops reading from it while its unsent answers pass the bound.
TEST_F(AutomationChannelTest, AnswersAPeerNeverReadsStayBounded) {
    QByteArray bulky(256, 'a');
    const qint64 bound = qint64{64} * 1024;
    auto channel = Listening({8, bound}, [&](const QByteArray&) { return bulky; });
    RawClient greedy(path_);
    ASSERT_TRUE(greedy.Connected());
    // 64,000 requests would be 16 MB of answers.
    std::string requests;
    for (int i = 0; i < 64000; ++i) requests += "x\n";
    std::size_t sent = 0;
    SpinUntil(
        [&] {
            long wrote = greedy.WriteSome(requests.substr(sent, 65536));
            if (wrote > 0) sent += static_cast<std::size_t>(wrote);
            return sent == requests.size();
        },
        3000);
    Spin(300);
    EXPECT_LE(channel->PeakPendingOutput(), bound + bulky.size() + 1)
        << sent << " request bytes were taken";
    // Others are still served while the greedy peer waits.
    RawClient other(path_);
    EXPECT_EQ(other.Ask("ping"), std::string(bulky.constData(), bulky.size()));
}

TEST_F(AutomationChannelTest, PeersBeyondTheLimitAreClosedAtOnce) {
    auto channel = Listening({4, automation::kMaxPendingOutputBytes});
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 6; ++i) clients.push_back(std::make_unique<RawClient>(path_));
    ASSERT_TRUE(
        SpinUntil([&] { return channel->ConnectionCount() + channel->RefusedCount() == 6; }));
    EXPECT_EQ(channel->ConnectionCount(), 4);
    EXPECT_EQ(channel->RefusedCount(), 2);
    EXPECT_TRUE(clients[4]->SeesClosed());
    EXPECT_TRUE(clients[5]->SeesClosed());
    EXPECT_EQ(clients[0]->Ask("still"), "OK still");
    // A place that frees up is taken by the next peer.
    clients[1].reset();
    ASSERT_TRUE(SpinUntil([&] { return channel->ConnectionCount() == 3; }));
    RawClient next(path_);
    EXPECT_EQ(next.Ask("in"), "OK in");
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder)) ++count;
        ::closedir(folder);
    }
    return count - 3;  // ".", ".." and the folder's own descriptor
}

// 1,035 idle connections under a limit of 1,024 descriptors once closed the channel for
// good: the failed accept made Qt's server close and remove its socket file. Now the
// waiting peers are dropped and the channel listens on.
TEST_F(AutomationChannelTest, RunningOutOfDescriptorsDropsPeersNotTheChannel) {
    auto channel = Listening({1000, automation::kMaxPendingOutputBytes});
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(OpenDescriptors()) + 24;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);

    // Connect until this process has no descriptor left: the channel's accepts then fail.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 200; ++i) {
        auto client = std::make_unique<RawClient>(path_);
        if (!client->Connected()) break;
        clients.push_back(std::move(client));
    }
    Spin(500);
    ASSERT_TRUE(SpinUntil([&] { return channel->RefusedCount() > 0; }, 5000));
    EXPECT_TRUE(channel->IsListening());
    EXPECT_TRUE(QFileInfo(path_).exists()) << "the socket file was removed";

    clients.clear();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    Spin(200);
    RawClient after(path_);
    ASSERT_TRUE(after.Connected());
    EXPECT_EQ(after.Ask("again"), "OK again");
}

TEST_F(AutomationChannelTest, ARemovedSocketFileIsMadeAgain) {
    auto channel = Listening(automation::DefaultChannelLimits());
    ASSERT_TRUE(QFile::remove(path_));
    ASSERT_TRUE(SpinUntil([&] { return QFileInfo(path_).exists(); }, 5000));
    RawClient client(path_);
    EXPECT_EQ(client.Ask("back"), "OK back");
}

TEST_F(AutomationChannelTest, AnEndlessLineClosesItsPeerOnly) {
    auto channel = Listening(automation::DefaultChannelLimits());
    RawClient endless(path_);
    RawClient polite(path_);
    const std::string line(std::size_t{4} * automation::kMaxLineBytes, 'x');
    std::size_t sent = 0;
    SpinUntil(
        [&] {
            long wrote = endless.WriteSome(line.substr(sent));
            if (wrote > 0) sent += static_cast<std::size_t>(wrote);
            return sent == line.size() || wrote < 0;
        },
        5000);
    EXPECT_TRUE(endless.SeesClosed());
    EXPECT_EQ(polite.Ask("fine"), "OK fine");
}

// Garbage on the socket (3,000 random lines from a deterministic source) gets one
// well-formed answer per line, and the browser object is asked nothing it should not be.
TEST_F(AutomationChannelTest, GarbageLinesAllGetWellFormedAnswers) {
    auto browser = platform::MakeComObject<RecordingBrowser>();
    automation::AutomationDispatcher dispatcher(browser.Get(), [](HWND) { return false; });
    auto channel = Listening(automation::DefaultChannelLimits(),
                             [&](const QByteArray& request) { return dispatcher.Answer(request); });
    RawClient client(path_);
    ASSERT_TRUE(client.Connected());
    const QRegularExpression wellFormed(QStringLiteral("^(OK( [^\\r\\n]*)?|ERR [0-9A-F]{1,8})$"));
    const char* verbs[] = {"Navigate ", "IsWindow ", "put_Visible ", "get_HWND",
                           "GoHome",    "",          "Quit"};
    std::mt19937 random(14);
    for (int i = 0; i < 3000; ++i) {
        std::string line = verbs[random() % 7];
        for (int n = static_cast<int>(random() % 40); n > 0; --n) {
            char c = static_cast<char>(random() % 256);
            if (c != '\n') line += c;
        }
        const std::string answer = client.Ask(line);
        ASSERT_TRUE(wellFormed.match(QString::fromLatin1(answer.c_str())).hasMatch())
            << "line " << i << ": " << answer;
    }
    for (const std::string& call : browser->calls) {
        if (call.rfind("Navigate ", 0) != 0) continue;
        const QUrl url = UrlFromText(QString::fromUtf8(call.substr(9).c_str()));
        EXPECT_TRUE(IsOpenableForOthers(url)) << call;
    }
}

}  // namespace
}  // namespace testsupport
