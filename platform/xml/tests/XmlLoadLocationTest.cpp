// Load takes a local path or a file, http or https URL; a failure keeps what was loaded.
#include "platform/XmlDocument.h"
#include "testsupport/ScratchFolder.h"

#include "LoopbackHttpServer.h"
#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a loopback HTTP server and a scratch folder of its own. Both are built before
// SetUp runs, so SetUp can stop a test whose server or folder did not come up.
class XmlLoadLocationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::BypassProxiesForLoopback(); }
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        ASSERT_TRUE(scratch_.Ok());
        dir_ = scratch_.Path();
    }

    testsupport::LoopbackHttpServer server_;
    testsupport::ScratchFolder scratch_{"palisar-xmlload"};
    fs::path dir_;
};

TEST_F(XmlLoadLocationTest, EveryKindOfLocationGivesTheSameDocument) {
    // The space tells path from URL: the plain path carries it as it is, while the first file URL
    // spells it %20 and Load has to decode it. The localhost form carries a raw space, which must
    // be accepted too.
    const fs::path file = dir_ / "my config.xml";
    std::ofstream(file, std::ios::binary) << testsupport::kDefaultDocument;
    server_.Serve("/config.xml", testsupport::kDefaultDocument);
    server_.Redirect("/moved.xml", "/config.xml");

    XmlDocument reference;
    ASSERT_TRUE(reference.LoadXml(testsupport::kDefaultDocument));
    const std::string locations[] = {
        file.string(),
        "file://" + dir_.string() + "/my%20config.xml",
        "file://localhost" + file.string(),
        server_.Url("/config.xml"),
        server_.Url("/moved.xml"),
    };
    for (const std::string& location : locations) {
        XmlDocument doc;
        EXPECT_TRUE(doc.Load(location)) << location;
        EXPECT_EQ(doc.ToString(), reference.ToString()) << location;
    }
}

TEST_F(XmlLoadLocationTest, FailuresKeepThePreviousContentAndSayWhy) {
    // The bodies sent with 404 and 500 are well-formed XML, so the status alone must make Load
    // fail.
    server_.Serve("/missing.xml", "<gone/>", 404);
    // Each of the two tags is 9 characters long, so the text ends after column 18 and the error
    // names column 19.
    server_.Serve("/broken.xml", "<Palisar><general>");
    server_.Serve("/error.xml", testsupport::kDefaultDocument, 500);
    // The port has a live server behind it, so the refusal must come from the scheme and not from
    // a failed connection.
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(server_.Port()) + "/config.xml";
    const struct {
        std::string location;
        std::string says;
    } failures[] = {
        {server_.Url("/missing.xml"), server_.Url("/missing.xml") + ": HTTP 404"},
        {server_.Url("/broken.xml"),
         server_.Url("/broken.xml") + ": line 1, column 19: unexpected end of document"},
        {server_.Url("/error.xml"), server_.Url("/error.xml") + ": HTTP 500"},
        {ftp, ftp + ": only file, http and https locations can be read, not ftp"},
        {(dir_ / "absent.xml").string(),
         (dir_ / "absent.xml").string() + ": No such file or directory"},
        {dir_.string(), dir_.string() + ": is a folder"},
        {"", "no location given"},
    };
    // One document goes through all the failures in turn, so a load that cleared or half replaced
    // it shows at the entry that did it.
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<previous>kept</previous>"));
    for (const auto& failure : failures) {
        const Result<void> loaded = doc.Load(failure.location);
        ASSERT_FALSE(loaded) << failure.location;
        EXPECT_EQ(loaded.error().Message(), failure.says);
        EXPECT_EQ(doc.SelectSingleNode("previous").Text(), "kept") << failure.location;
    }
}

TEST_F(XmlLoadLocationTest, DeclaredEncodingOfAFileIsHonoured) {
    const fs::path file = dir_ / "latin1.xml";
    // E9 is a whole character in ISO-8859-1 but not valid UTF-8 on its own; decoded as declared,
    // it becomes the two bytes C3 A9.
    std::ofstream(file, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><v>caf\xE9</v></r>\n";
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(file.string()));
    EXPECT_EQ(doc.SelectSingleNode("r/v").Text(), "caf\xC3\xA9");
    // Saved again, it is UTF-8 and says so.
    EXPECT_EQ(doc.ToString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n   <v>caf\xC3\xA9</v>\n</r>\n");
}

}  // namespace
}  // namespace platform
