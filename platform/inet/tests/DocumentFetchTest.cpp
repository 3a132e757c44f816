/*
 * Checks document fetching against files in a scratch folder and an HTTP server on the loopback
 * interface. Two forms of FetchDocument are used: one fills a string and returns a FetchResult,
 * the other returns a Result whose error carries a kind, a message and an HTTP status. The fixture
 * owns the server and the folder, so a test sets up files or server paths first, then fetches,
 * then checks the result, the body and often the request count. A body prefilled with a marker
 * text shows that a failed fetch leaves the caller's string alone.
 */
#include "platform/DocumentFetch.h"

#include "LoopbackHttpServer.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;

// Short limits so the misbehaving-server cases end in about a second.
FetchLimits ShortLimits() {
    FetchLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(2000);
    // Less than one byte per second for one second counts as a stall, so a silent server is given
    // up well before the four seconds of the total limit.
    limits.lowSpeedBytes = 1;
    limits.lowSpeedTime = std::chrono::seconds(1);
    limits.totalTimeout = std::chrono::milliseconds(4000);
    // 65536 bytes: far above the 4000 bytes the stalling cases send, so those end by a timeout,
    // while an endless stream runs into this cap.
    limits.maxBytes = std::size_t{64} * 1024;
    return limits;
}

class DocumentFetchTest : public ::testing::Test {
protected:
    // Runs once per suite before its first test, so the proxy setting is in place before any
    // fetch. MisbehavingServerTest inherits it.
    static void SetUpTestSuite() { testsupport::BypassProxiesForLoopback(); }
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a dead
    // server or writes below an empty path.
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        ASSERT_FALSE(dir_.Path().empty());
    }

    // GoogleTest builds a new fixture for each test, so request counts start at zero and paths set
    // up by one test are not seen by the next. Tests that compare absolute counts depend on this.
    LoopbackHttpServer server_;
    testsupport::ScratchFolder dir_{"palisar-fetch"};
};

// ---- file: URLs ---------------------------------------------------------------------

struct FileUrlCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    const char* url;
    bool ok;
    // Read only when ok is true; the refused rows leave it empty.
    const char* path;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    friend void PrintTo(const FileUrlCase& c, std::ostream* os) { *os << c.name; }
};

class FileUrlToPathTest : public ::testing::TestWithParam<FileUrlCase> {};

TEST_P(FileUrlToPathTest, ConvertsOrRefuses) {
    const FileUrlCase& c = GetParam();
    // The marker shows whether a refusal wrote to the output: for a refused row the expected path
    // is this text, not the row's empty one.
    std::string path = "untouched";
    EXPECT_EQ(FileUrlToPath(c.url, path), c.ok) << c.url;
    EXPECT_EQ(path, c.ok ? c.path : "untouched") << c.url;
}

// The URL is split before its escapes are decoded: in a.xml?x=1#top the query and fragment are cut
// off, while a%23b.xml keeps its decoded '#' as part of the file name. An escape needs two hex
// digits, so %zz and a final %2 are refused, and %00 is refused because a path cannot hold a NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUrlToPathTest,
    ::testing::Values(FileUrlCase{"EmptyHost", "file:///a/b%20c.xml", true, "/a/b c.xml"},
                      FileUrlCase{"Localhost", "file://localhost/etc/x.xml", true, "/etc/x.xml"},
                      FileUrlCase{"SchemeAndHostAnyCase", "FILE://LocalHost/x.xml", true, "/x.xml"},
                      FileUrlCase{"NoAuthority", "file:/a/b.xml", true, "/a/b.xml"},
                      FileUrlCase{"Utf8Escapes", "file:///caf%C3%a9.xml", true, "/caf\xC3\xA9.xml"},
                      FileUrlCase{"FragmentAndQueryDropped", "file:///a.xml?x=1#top", true,
                                  "/a.xml"},
                      FileUrlCase{"EscapedHash", "file:///a%23b.xml", true, "/a#b.xml"},
                      FileUrlCase{"OtherHost", "file://example.com/a.xml", false, ""},
                      FileUrlCase{"BadHexDigits", "file:///a%zz.xml", false, ""},
                      FileUrlCase{"TruncatedEscape", "file:///a.xml%2", false, ""},
                      FileUrlCase{"EscapedNul", "file:///a%00b.xml", false, ""},
                      FileUrlCase{"HostWithoutPath", "file://localhost", false, ""},
                      FileUrlCase{"RelativePath", "file:a.xml", false, ""},
                      FileUrlCase{"NotAFileUrl", "http://localhost/a.xml", false, ""},
                      FileUrlCase{"PlainPath", "/a/b.xml", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept out of the table because its url field is a C string, which would end at the NUL.
TEST(FileUrlToPathNulTest, ANulWrittenAsItIsIsRefusedToo) {
    std::string path = "untouched";
    EXPECT_FALSE(FileUrlToPath(std::string("file:///a.xml\0/b.xml", 20), path));
    EXPECT_EQ(path, "untouched");
}

// ---- local reads --------------------------------------------------------------------

TEST_F(DocumentFetchTest, ReadsLocalPathsAndFileUrlsByteForByte) {
    // The two-byte character, the CRLF and the NUL would each show up a read that converts text or
    // stops at a terminator. The NUL is added as a char because a literal would be cut there.
    const std::string content = std::string("<a>caf\xC3\xA9</a>\r\n") + '\0' + "tail";
    const fs::path file = dir_.WriteFile("doc with blank.xml", content);

    std::string body;
    EXPECT_EQ(FetchDocument(file.string(), body), FetchResult::Ok);
    EXPECT_EQ(body, content);

    // Emptied so that the next comparison can only pass if the second fetch filled the string
    // itself.
    body.clear();
    // The folder path goes into the URL unescaped, so it must not contain '%', '?' or '#', which
    // the URL reading would interpret.
    const std::string url = "file://" + dir_.Path().string() + "/doc%20with%20blank.xml";
    EXPECT_EQ(FetchDocument(url, body), FetchResult::Ok);
    EXPECT_EQ(body, content);

    body.clear();
    // Here the blanks stay raw: a file URL is accepted with or without escaping them.
    const std::string hostUrl = "file://localhost" + dir_.Path().string() + "/doc with blank.xml";
    EXPECT_EQ(FetchDocument(hostUrl, body), FetchResult::Ok);
    EXPECT_EQ(body, content);
}

TEST_F(DocumentFetchTest, LocalFailuresAreReported) {
    // One marker serves all the calls below; the check at the end fails if any of them wrote to
    // the body.
    std::string body = "previous";
    EXPECT_EQ(FetchDocument((dir_.Path() / "missing.xml").string(), body), FetchResult::NotFound);
    // The folder exists, so this is a bad location and not a missing file.
    EXPECT_EQ(FetchDocument(dir_.Path().string(), body), FetchResult::BadLocation);
    EXPECT_EQ(FetchDocument("", body), FetchResult::BadLocation);
    // Cut at the NUL, this would name an existing file.
    const fs::path real = dir_.WriteFile("real.xml", "<a/>");
    EXPECT_EQ(FetchDocument(real.string() + std::string("\0.bak", 5), body),
              FetchResult::BadLocation);
    // The file exists, so the refusal below can only come from the foreign host name in the URL.
    const fs::path file = dir_.WriteFile("a.xml", "<a/>");
    EXPECT_EQ(FetchDocument("file://example.com" + file.string(), body), FetchResult::BadLocation);
    EXPECT_EQ(body, "previous");
}

TEST_F(DocumentFetchTest, FifoIsRefusedWithoutBlocking) {
    const fs::path fifo = dir_.Path() / "pipe.xml";
    // Mode 0600 lets the test's own user open the pipe, so the refusal is about the kind of file
    // and not about permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string body;
    // No writer ever opens the pipe: a blocking open or read would hang here.
    EXPECT_EQ(FetchDocument(fifo.string(), body), FetchResult::BadLocation);
}

// The cap is inclusive: with maxBytes at 100, a file of 100 bytes is read whole and one of 101 is
// refused.
TEST_F(DocumentFetchTest, LocalFileOverTheCapIsTooLarge) {
    FetchLimits limits;
    limits.maxBytes = 100;
    std::string body;
    const fs::path exact = dir_.WriteFile("exact.xml", std::string(100, 'x'));
    EXPECT_EQ(FetchDocument(exact.string(), body, limits), FetchResult::Ok);
    EXPECT_EQ(body.size(), 100u);
    const fs::path over = dir_.WriteFile("over.xml", std::string(101, 'x'));
    EXPECT_EQ(FetchDocument(over.string(), body, limits), FetchResult::TooLarge);
}

TEST_F(DocumentFetchTest, SchemesOtherThanFileHttpHttpsAreRefused) {
    // The document is there to be had, so a fetch that connected in one of the other schemes would
    // find a live server at that port.
    server_.Serve("/doc.xml", "<a/>");
    const std::string port = std::to_string(server_.Port());
    // The explicit std::string around the plain literals is needed: a braced list in a range-for
    // must have a single element type, and the concatenated entries are already strings. The drive
    // path is in the list because its "C:" looks like a one-letter scheme.
    for (const std::string& location :
         {"ftp://127.0.0.1:" + port + "/doc.xml", "gopher://127.0.0.1:" + port + "/doc.xml",
          "dict://127.0.0.1:" + port + "/doc.xml", std::string("data:text/xml,<a/>"),
          std::string("javascript:alert(1)"), std::string("C:\\config.xml")}) {
        std::string body;
        EXPECT_EQ(FetchDocument(location, body), FetchResult::BadLocation) << location;
    }
    // Refusal has to come before any connection is made, not after a failed exchange.
    EXPECT_EQ(server_.RequestCount(), 0u);
}

// ---- http ---------------------------------------------------------------------------

TEST_F(DocumentFetchTest, ServesDocumentOverHttp) {
    const std::string doc = "<Palisar>\xC3\xA9</Palisar>\n";
    server_.Serve("/config.xml", doc);
    std::string body;
    // The server is set up for the path without the query, yet the request line checked below must
    // still carry ?v=1.
    EXPECT_EQ(FetchDocument(server_.Url("/config.xml?v=1"), body, ShortLimits()), FetchResult::Ok);
    EXPECT_EQ(body, doc);
    EXPECT_EQ(server_.LastRequestLine(), "GET /config.xml?v=1 HTTP/1.1");
    // The port belongs in the Host header because it is not the default one for http.
    EXPECT_EQ(server_.LastHost(), "127.0.0.1:" + std::to_string(server_.Port()));
    EXPECT_EQ(server_.RequestCount("/config.xml"), 1u);
}

TEST_F(DocumentFetchTest, StatusOtherThan2xxFails) {
    struct Case {
        int status;
        FetchResult expected;
    };
    // 404 and 410 both mean the document is not there; the other statuses count as network errors.
    // Each status gets its own path, such as /status404, so the rows do not overwrite one another.
    for (const Case c : {Case{404, FetchResult::NotFound}, Case{410, FetchResult::NotFound},
                         Case{403, FetchResult::NetworkError}, Case{500, FetchResult::NetworkError},
                         Case{302, FetchResult::NetworkError} /* redirect without Location */}) {
        const std::string path = "/status" + std::to_string(c.status);
        server_.Serve(path, "<error/>", c.status);
        // The server sends <error/> with each of these statuses; the marker proves that an error
        // page is not handed over as the document.
        std::string body = "previous";
        EXPECT_EQ(FetchDocument(server_.Url(path), body, ShortLimits()), c.expected) << c.status;
        EXPECT_EQ(body, "previous") << c.status;
    }
    std::string body;
    EXPECT_EQ(FetchDocument(server_.Url("/never-configured"), body, ShortLimits()),
              FetchResult::NotFound);
}

TEST_F(DocumentFetchTest, FollowsHttpRedirectsUpToTheLimit) {
    server_.Serve("/doc.xml", "<a/>");
    // /r5 -> /r4 -> ... -> /r1 -> /doc.xml: five redirects, the allowed maximum.
    server_.Redirect("/r1", server_.Url("/doc.xml"), 301);
    // Creates /r2 to /r6, each pointing one step down by bare path, while /r1 uses a full URL. The
    // number in the name is the number of redirects to the document, so /r5 is just allowed and
    // /r6 is one too many.
    for (int i = 2; i <= 6; ++i) {
        server_.Redirect("/r" + std::to_string(i), "/r" + std::to_string(i - 1), 302);
    }
    std::string body;
    EXPECT_EQ(FetchDocument(server_.Url("/r5"), body, ShortLimits()), FetchResult::Ok);
    EXPECT_EQ(body, "<a/>");
    EXPECT_EQ(server_.RequestCount("/doc.xml"), 1u);

    body.clear();
    EXPECT_EQ(FetchDocument(server_.Url("/r6"), body, ShortLimits()), FetchResult::NetworkError);
    EXPECT_TRUE(body.empty());
    // Still one, from the /r5 fetch: the chain from /r6 was given up before the sixth redirect
    // reached the document.
    EXPECT_EQ(server_.RequestCount("/doc.xml"), 1u);
}

TEST_F(DocumentFetchTest, RedirectsToOtherProtocolsAreRefused) {
    // The file exists and can be read, so a client that followed a file: redirect would really
    // return its text.
    const fs::path secret = dir_.WriteFile("secret.xml", "<secret>TOP-SECRET-CONTENT</secret>");
    const std::string port = std::to_string(server_.Port());
    const std::string targets[] = {
        "file://" + secret.string(),
        "file://localhost" + secret.string(),
        "ftp://127.0.0.1:" + port + "/doc.xml",
        "gopher://127.0.0.1:" + port + "/doc.xml",
        "dict://127.0.0.1:" + port + "/doc.xml",
    };
    for (const std::string& target : targets) {
        // The server and its count are shared by all targets in the loop, so each pass compares
        // with its own starting value. The path /away is pointed at a new target each time.
        const std::size_t before = server_.RequestCount();
        server_.Redirect("/away", target);
        std::string body;
        const FetchResult result = FetchDocument(server_.Url("/away"), body, ShortLimits());
        // Only success is ruled out; which failure is reported for a refused protocol is left
        // open.
        EXPECT_NE(result, FetchResult::Ok) << target;
        EXPECT_EQ(body.find("TOP-SECRET"), std::string::npos) << target;
        // Only the redirecting request reached the server: no connection in another protocol.
        EXPECT_EQ(server_.RequestCount(), before + 1) << target;
    }
}

TEST_F(DocumentFetchTest, BodyOverTheCapFails) {
    // Same boundary as for local files: 1000 bytes pass and 1001 fail, and the too-large body
    // leaves no partial text behind.
    FetchLimits limits = ShortLimits();
    limits.maxBytes = 1000;
    server_.Serve("/exact.xml", std::string(1000, 'x'));
    server_.Serve("/over.xml", std::string(1001, 'x'));
    std::string body;
    EXPECT_EQ(FetchDocument(server_.Url("/exact.xml"), body, limits), FetchResult::Ok);
    EXPECT_EQ(body.size(), 1000u);
    body.clear();
    EXPECT_EQ(FetchDocument(server_.Url("/over.xml"), body, limits), FetchResult::TooLarge);
    EXPECT_TRUE(body.empty());
}

// One way for a server to misbehave, with the limits to fetch under and the result that must
// follow.
struct MisbehaviourCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; server and
    // path come in as arguments.
    void (*script)(LoopbackHttpServer&, const std::string& path);
    FetchLimits limits;
    FetchResult expected;
    friend void PrintTo(const MisbehaviourCase& c, std::ostream* os) { *os << c.name; }
};

// Leaves the total limit as the one bound on a silent server. Even an active low-speed check could
// not fire, since its 60 seconds are far longer than the 1.5 seconds allowed in total.
FetchLimits TotalTimeoutOnly() {
    FetchLimits limits = ShortLimits();
    limits.lowSpeedBytes = 0;  // low-speed check off: only the total limit can end it
    limits.lowSpeedTime = std::chrono::seconds(60);
    limits.totalTimeout = std::chrono::milliseconds(1500);
    return limits;
}

// Takes the server and folder from DocumentFetchTest. WithParamInterface adds only GetParam;
// TestWithParam would bring in a second ::testing::Test base.
class MisbehavingServerTest : public DocumentFetchTest,
                              public ::testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(MisbehavingServerTest, FailsWithinTheBound) {
    const MisbehaviourCase& c = GetParam();
    c.script(server_, "/doc.xml");
    std::string body = "previous";
    // Taken from the steady clock, so a change of the system time cannot spoil the measurement.
    const auto start = Clock::now();
    const FetchResult result = FetchDocument(server_.Url("/doc.xml"), body, c.limits);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(body, "previous");
    // Generous against a loaded machine, far below "hangs".
    EXPECT_LT(elapsed, c.limits.totalTimeout + std::chrono::seconds(5));
}

// The silent and the stalling server each run twice, once ended by the low-speed check and once by
// the total limit, so either limit is shown to work alone. The upper bound on the time is 4 + 5 =
// 9 seconds with ShortLimits and 1.5 + 5 = 6.5 seconds with TotalTimeoutOnly. The endless stream
// must end by size, not by time.
INSTANTIATE_TEST_SUITE_P(
    Cases, MisbehavingServerTest,
    ::testing::Values(
        MisbehaviourCase{"NeverAnswersLowSpeed",
                         [](LoopbackHttpServer& s, const std::string& p) { s.NeverAnswer(p); },
                         ShortLimits(), FetchResult::NetworkError},
        MisbehaviourCase{"NeverAnswersTotalTimeout",
                         [](LoopbackHttpServer& s, const std::string& p) { s.NeverAnswer(p); },
                         TotalTimeoutOnly(), FetchResult::NetworkError},
        MisbehaviourCase{"StallsMidBody",
                         [](LoopbackHttpServer& s, const std::string& p) {
                             s.StallMidBody(p, std::string(4000, 'x'));
                         },
                         ShortLimits(), FetchResult::NetworkError},
        MisbehaviourCase{"StallsMidBodyTotalTimeout",
                         [](LoopbackHttpServer& s, const std::string& p) {
                             s.StallMidBody(p, std::string(4000, 'x'));
                         },
                         TotalTimeoutOnly(), FetchResult::NetworkError},
        MisbehaviourCase{"StreamsForever",
                         [](LoopbackHttpServer& s, const std::string& p) { s.StreamForever(p); },
                         ShortLimits(), FetchResult::TooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentFetchTest, ClosedPortIsANetworkError) {
    std::string url;
    {
        // Started only to obtain a port that was free a moment ago; the server is destroyed at the
        // closing brace, so nothing should listen there when the fetch runs. The URL is declared
        // outside to outlive it.
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.IsRunning());
        url = gone.Url("/doc.xml");
    }
    std::string body;
    EXPECT_EQ(FetchDocument(url, body, ShortLimits()), FetchResult::NetworkError);
}

// The Result form says why, in words a log can carry.
TEST_F(DocumentFetchTest, FailuresSayWhy) {
    const fs::path file = dir_.WriteFile("over.xml", std::string(101, 'x'));
    const fs::path fifo = dir_.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    server_.Serve("/missing.xml", "gone", 404);
    server_.Serve("/broken.xml", "oops", 500);
    server_.Serve("/over.xml", std::string(101, 'x'));
    std::string closedPort;
    {
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.IsRunning());
        closedPort = gone.Url("/doc.xml");
    }
    FetchLimits limits = ShortLimits();
    // One below the 101 bytes of both over.xml documents, the local one and the served one. The
    // cap also appears in the expected message, so the two must be changed together.
    limits.maxBytes = 100;
    const struct {
        std::string location;
        ErrorKind kind;
        // A part of the message, not all of it. For the closed port the first letter is left out,
        // so that "Connect" and "connect" both match.
        const char* says;
        // The default lets rows without a status omit it. The oversized HTTP document also expects
        // 0, although a server did answer: the status belongs to failures caused by the status
        // itself.
        int httpStatus = 0;  // only a server's answer carries one
    } cases[] = {
        {(dir_.Path() / "missing.xml").string(), ErrorKind::NotFound, "No such file or directory"},
        {dir_.Path().string(), ErrorKind::BadLocation, "is a folder"},
        {fifo.string(), ErrorKind::BadLocation, "not a regular file"},
        {file.string(), ErrorKind::TooLarge, "larger than 100 bytes"},
        {"", ErrorKind::BadLocation, "no location given"},
        {std::string("/a.xml\0/b.xml", 13), ErrorKind::BadLocation, "NUL"},
        {"ftp://127.0.0.1/a.xml", ErrorKind::BadLocation, "not ftp"},
        {"file://example.com/a.xml", ErrorKind::BadLocation, "not a file URL of this machine"},
        {server_.Url("/missing.xml"), ErrorKind::NotFound, "HTTP 404", 404},
        {server_.Url("/broken.xml"), ErrorKind::Network, "HTTP 500", 500},
        {server_.Url("/over.xml"), ErrorKind::TooLarge, "larger than 100 bytes"},
        {closedPort, ErrorKind::Network, "onnect"},  // curl's own words
    };
    for (const auto& c : cases) {
        const Result<std::string> fetched = FetchDocument(c.location, limits);
        // Fatal, because the checks below read error(), which makes sense only for a failed fetch.
        ASSERT_FALSE(fetched) << c.location;
        EXPECT_EQ(fetched.error().Kind(), c.kind) << c.location;
        EXPECT_NE(fetched.error().Message().find(c.says), std::string::npos)
            << c.location << ": " << fetched.error().Message();
        EXPECT_EQ(fetched.error().HttpStatus(), c.httpStatus) << c.location;
    }
}

// The server speaks plain HTTP on this port, so the TLS handshake cannot succeed. The fetch must
// fail and not fall back to http, which would return <a/>.
TEST_F(DocumentFetchTest, HttpsToAPlainServerFailsTheHandshake) {
    server_.Serve("/doc.xml", "<a/>");
    std::string body;
    const std::string url = "https://127.0.0.1:" + std::to_string(server_.Port()) + "/doc.xml";
    EXPECT_EQ(FetchDocument(url, body, ShortLimits()), FetchResult::NetworkError);
    EXPECT_TRUE(body.empty());
}

TEST_F(DocumentFetchTest, ConcurrentFetchesOnManyThreads) {
    constexpr int kThreads = 8;
    // All paths are set up before the first thread starts, so the threads only fetch.
    for (int i = 0; i < kThreads; ++i) {
        server_.Serve("/doc" + std::to_string(i) + ".xml", "<doc" + std::to_string(i) + "/>");
    }
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while threads are running;
        // the rest is shared by reference and outlives the joins below.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                std::string body;
                const std::string name = "doc" + std::to_string(i);
                // Each thread expects its own text, so a body mixed up between threads is not
                // counted as good.
                if (FetchDocument(server_.Url("/" + name + ".xml"), body, ShortLimits()) ==
                        FetchResult::Ok &&
                    body == "<" + name + "/>") {
                    ++good;
                }
            }
        });
    }
    // Joining comes before the counts are read, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(good.load(), kThreads * 3);
    // 8 threads times 3 rounds make 24 requests: one for each fetch, with no retry and no answer
    // taken from a cache.
    EXPECT_EQ(server_.RequestCount(), static_cast<std::size_t>(kThreads * 3));
}

}  // namespace
}  // namespace platform
