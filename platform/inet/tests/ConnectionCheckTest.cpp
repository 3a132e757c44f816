/*
 * Checks against loopback sockets that a connection check reaches the host and port an address
 * names, gives up within its time limit and sends no request. A table of address forms runs
 * through one parameterised test; separate tests cover timing, default ports, IPv6 and parallel
 * use. Apart from the default-port test, listeners opened directly ask for port 0, so the system
 * picks a free one and the address is built afterwards.
 */
#include "platform/ConnectionCheck.h"

#include "LoopbackHttpServer.h"
#include "testsupport/LoopbackListeners.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testsupport::Listener;
using testsupport::RefusedPort;
using testsupport::SilentListener;
using testsupport::Socket;

std::string At(const std::string& prefix, std::uint16_t port, const std::string& rest = "/") {
    return prefix + ":" + std::to_string(port) + rest;
}

// The time bounds in the tests below (400, 450 and 1500 ms) are set around this limit, so change
// them together.
constexpr platform::ConnectionCheckLimits kShort{500ms};

struct CheckCase {
    const char* name;
    // A function rather than a string, because the port is known only once the test has opened its
    // listener.
    std::function<std::string(std::uint16_t port)> url;
    bool reached;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class ConnectionCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ConnectionCheckTest, ConnectsToTheHostAndPortTheAddressNames) {
    // The test never accepts a connection: the kernel completes the TCP handshake for a listening
    // socket, and that is enough for a check to succeed, even for https. The listener is also open
    // in the cases expected to fail, so those fail because of the address and not for want of a
    // listener.
    Listener listener = Listener::Open("127.0.0.1", 0, 64);
    ASSERT_TRUE(listener.ok());
    const std::string url = GetParam().url(listener.port);
    EXPECT_EQ(platform::CheckConnection(url, kShort), GetParam().reached) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionCheckTest,
    ::testing::Values(
        CheckCase{"http", [](auto port) { return At("http://127.0.0.1", port); }, true},
        CheckCase{"https port without a tls handshake",
                  [](auto port) { return At("https://127.0.0.1", port); }, true},
        CheckCase{"other scheme", [](auto port) { return At("ftp://127.0.0.1", port); }, true},
        CheckCase{"name resolved", [](auto port) { return At("http://localhost", port); }, true},
        CheckCase{"user path and query",
                  [](auto port) { return At("http://u:p@127.0.0.1", port, "/a/b?c#d"); }, true},
        CheckCase{"escaped host", [](auto port) { return At("http://127.0.0.%31", port); }, true},
        CheckCase{"no scheme", [](auto port) { return At("127.0.0.1", port); }, false},
        CheckCase{"mailto", [](auto) { return std::string("mailto:a@127.0.0.1"); }, false},
        CheckCase{"host holding a slash once decoded",
                  [](auto port) { return At("http://127.0.0.1%2F", port); }, false},
        CheckCase{"host holding an at sign once decoded",
                  [](auto port) { return At("http://x%40127.0.0.1", port); }, false},
        CheckCase{"empty", [](auto) { return std::string(); }, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest allows only letters, digits and underscores here, so "no scheme" becomes
        // "no_scheme". Names must stay distinct after this change.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The time-out covers name resolution only when libcurl resolves on a thread of its own;
// with the blocking resolver (no signals allowed) a lookup could hang past it.
TEST(ConnectionCheckBoundTest, LibcurlResolvesNamesOnItsOwnThread) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->features & CURL_VERSION_ASYNCHDNS, 0);
}

TEST(ConnectionCheckBoundTest, ARefusedPortFailsAtOnce) {
    const std::uint16_t port = RefusedPort();
    ASSERT_NE(port, 0);
    const auto start = Clock::now();
    EXPECT_FALSE(platform::CheckConnection(At("http://127.0.0.1", port), kShort));
    // Below the 500 ms limit, so a check that waited for its time-out instead of noticing the
    // refusal would fail here.
    EXPECT_LT(Clock::now() - start, 400ms) << "a refusal needs no time-out";
}

TEST(ConnectionCheckBoundTest, AHandshakeThatNeverCompletesEndsAtTheBound) {
    SilentListener silent = SilentListener::Open();
    ASSERT_TRUE(silent.listener.ok());
    const auto start = Clock::now();
    EXPECT_FALSE(platform::CheckConnection(At("http://127.0.0.1", silent.listener.port), kShort));
    const auto took = Clock::now() - start;
    // The lower bound tells a real wait from an early refusal, with 50 ms of slack for timing; the
    // upper one leaves a second for a busy machine.
    EXPECT_GE(took, 450ms) << "it did wait for the handshake";
    EXPECT_LT(took, 1500ms);
}

TEST(ConnectionCheckBoundTest, TheSystemCallGivesUpAfterTenSeconds) {
    SilentListener silent = SilentListener::Open();
    ASSERT_TRUE(silent.listener.ok());
    const auto start = Clock::now();
    // No limit is passed here, so the ten seconds come from the call itself, and this test takes
    // about that long to run.
    EXPECT_FALSE(InternetCheckConnectionA(At("http://127.0.0.1", silent.listener.port),
                                          FLAG_ICC_FORCE_CONNECTION, 0));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 9500ms);
    EXPECT_LT(took, 11500ms);
}

TEST(ConnectionCheckBoundTest, NothingIsSentToTheServer) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.Serve("/", "<ok/>");
    // The check has to succeed first, or the absence of a request would prove nothing about a
    // connection that was made.
    EXPECT_TRUE(InternetCheckConnectionA(server.Url("/"), FLAG_ICC_FORCE_CONNECTION, 0));
    EXPECT_FALSE(server.WaitForRequests(1, 300)) << "no request line ever arrives";
}

// The default ports need a listener on 80 and 443; a random loopback address of the
// 127/8 net keeps this from meeting another test or service on the same ports.
TEST(ConnectionCheckBoundTest, DefaultPortsAre80And443) {
    std::mt19937 random(std::random_device{}());
    const std::string address = "127." + std::to_string(1 + random() % 250) + "." +
                                std::to_string(random() % 250) + "." +
                                std::to_string(1 + random() % 250);
    Listener http = Listener::Open(address.c_str(), 80, 8);
    Listener https = Listener::Open(address.c_str(), 443, 8);
    if (!http.ok() || !https.ok()) GTEST_SKIP() << "ports 80 and 443 need root here";
    EXPECT_TRUE(platform::CheckConnection("http://" + address + "/", kShort));
    EXPECT_TRUE(platform::CheckConnection("https://" + address, kShort));
    // Gopher's own port is 70, but the check is expected to use 80 for it, as for http.
    EXPECT_TRUE(platform::CheckConnection("gopher://" + address + "/", kShort)) << "80";
    http.socket = Socket();  // closed: port 80 refuses now
    // Port 443 is still listening, so this failure also shows that http does not fall back to it.
    EXPECT_FALSE(platform::CheckConnection("http://" + address + "/", kShort));
}

TEST(ConnectionCheckBoundTest, Ipv6Literal) {
    // The socket takes the bare address, while the URL needs brackets to keep the address's colons
    // apart from the one before the port.
    Listener listener = Listener::Open("::1", 0, 8);
    if (!listener.ok()) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_TRUE(platform::CheckConnection(At("http://[::1]", listener.port), kShort));
}

TEST(ConnectionCheckBoundTest, ChecksRunOnManyThreadsAtOnce) {
    Listener good = Listener::Open("127.0.0.1", 0, 64);
    SilentListener silent = SilentListener::Open();
    ASSERT_TRUE(good.ok() && silent.listener.ok());
    // The -1 marks a slot no thread has filled. Elements are int because threads may write
    // separate ints at once, whereas vector<bool> packs neighbours into shared storage.
    std::vector<int> results(10, -1);
    std::vector<std::thread> workers;
    for (int i = 0; i < 10; ++i) {
        // i is captured by value, since the loop changes it while the workers run.
        workers.emplace_back([&, i] {
            // Odd workers wait for the time-out while even ones connect, so slow and quick checks
            // overlap: worker 3 must give 0 and worker 4 must give 1.
            const std::uint16_t port = i % 2 ? silent.listener.port : good.port;
            results[i] = platform::CheckConnection(At("http://127.0.0.1", port), kShort);
        });
    }
    // Joining comes before the results are read, so each write is finished and visible by then.
    for (auto& worker : workers) worker.join();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(results[i], i % 2 ? 0 : 1) << i;
}

}  // namespace
