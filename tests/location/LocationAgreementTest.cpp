// What the locator accepts, every reader loads; what it refuses, none does. A stored http
// location is read with a final slash first, and as stored after the server's HTTP error to
// that, so a file URL whose server answers only without the slash and a folder URL whose
// server answers only with it both work, in every program alike.
#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"
#include "locator/LocationStore.h"
#include "support/FilterHarness.h"
#include "LoopbackHttpServer.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

struct ServerCase {
    const char* name;
    // What the server answers: path -> (status, body). Every other path answers 404.
    std::map<std::string, std::pair<int, std::string>> routes;
    // The location as typed into the locator (a path on the server).
    const char* stored;
    bool loads;
    friend void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kValid(config::DefaultDocumentText());
const std::string kInvalid = "<Palisar><general/></Palisar>";

// What each program decided about one stored location.
struct Verdicts {
    bool locator = false;
    bool loadConfigured = false;
    bool filterGate = false;
    bool configcheck = false;
};

class LocationAgreementTest : public ::testing::TestWithParam<ServerCase> {
protected:
    static void SetUpTestSuite() { testsupport::BypassProxiesForLoopback(); }

    Verdicts Decide(const std::string& location) {
        Verdicts v;
        // The harness is this case's user: its registry holds the stored location.
        testsupport::FilterHarness harness;
        v.locator = static_cast<bool>(locator::CheckConfigLocation(location));
        EXPECT_TRUE(testsupport::StoreLocation(location));
        config::ConfigDocument editor;
        v.loadConfigured = static_cast<bool>(editor.LoadConfigured());
        const testsupport::ChildResult check = testsupport::RunChild(CONFIGCHECK_PATH, {});
        EXPECT_TRUE(check.exited);
        v.configcheck = check.exited && check.exitCode == 0;
        // The first window runs the gate: a failed load shows the box and closes it.
        const auto window = harness.OpenWindow();
        v.filterGate = harness.host.MessageBoxes().empty() && window->QuitCount() == 0;
        return v;
    }
};

TEST_P(LocationAgreementTest, EveryProgramDecidesAsTheLocatorDid) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    for (const auto& [path, answer] : GetParam().routes)
        server.Serve(path, answer.second, answer.first);
    const Verdicts v = Decide(server.Url(GetParam().stored));
    const bool loads = GetParam().loads;
    EXPECT_EQ(v.locator, loads) << "the locator's check";
    EXPECT_EQ(v.loadConfigured, loads) << "LoadConfigured";
    EXPECT_EQ(v.filterGate, loads) << "the filter's first load";
    EXPECT_EQ(v.configcheck, loads) << "palisar-configcheck";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, LocationAgreementTest,
    ::testing::Values(
        ServerCase{
            "FileUrlServedOnlyWithoutTheSlash", {{"/good.xml", {200, kValid}}}, "/good.xml", true},
        ServerCase{"FolderUrlServedOnlyWithTheSlash", {{"/conf/", {200, kValid}}}, "/conf", true},
        ServerCase{"FolderUrlStoredWithItsSlash", {{"/conf/", {200, kValid}}}, "/conf/", true},
        ServerCase{"ServedNeitherWay", {}, "/gone.xml", false},
        ServerCase{"AServerErrorToTheSlashIsRetriedToo",
                   {{"/good.xml/", {503, "busy"}}, {"/good.xml", {200, kValid}}},
                   "/good.xml",
                   true},
        // A slash the user typed is the user's: nothing is taken away.
        ServerCase{"ASlashTypedIsKept", {{"/good.xml", {200, kValid}}}, "/good.xml/", false},
        // Only the server's "no" brings the second try: a document that came back and is not
        // valid is the answer.
        ServerCase{"AnInvalidAnswerToTheSlashIsNotRetried",
                   {{"/both.xml/", {200, kInvalid}}, {"/both.xml", {200, kValid}}},
                   "/both.xml",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
