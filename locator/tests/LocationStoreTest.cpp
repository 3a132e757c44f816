// The locator's registry value and document check, without a window.
#include <filesystem>
#include <string>

#include "LoopbackHttpServer.h"
#include "LocatorFixture.h"
#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"
#include "locator/LocationStore.h"
#include "platform/Registry.h"

namespace {

using testsupport::DocumentWithoutSelfMode;

class LocationStoreTest : public testsupport::LocatorFixture {};

// Creating the key is separate from storing a value: it must work on a fresh registry, and again
// over a key that is in use.
TEST_F(LocationStoreTest, CreatingTheKeyAddsNoValueAndKeepsAnExistingOne) {
    ASSERT_FALSE(testsupport::LocationKeyExists());
    EXPECT_TRUE(locator::CreateConfigKey());
    EXPECT_TRUE(testsupport::LocationKeyExists());
    EXPECT_FALSE(testsupport::ReadStoredLocation());

    // This is the fixture's own StoreLocation, not the one under test. It also works where no key
    // exists yet, which locator::StoreLocation refuses.
    StoreLocation("/srv/palisar.xml");
    EXPECT_TRUE(locator::CreateConfigKey());
    std::string stored;
    ASSERT_TRUE(locator::ReadStoredLocation(stored));
    EXPECT_EQ(stored, "/srv/palisar.xml");
}

TEST_F(LocationStoreTest, StoresTheTextAsRegSzWithItsNul) {
    ASSERT_TRUE(locator::CreateConfigKey());
    const std::string location = "http://127.0.0.1:8080/dir/palisar.xml";
    ASSERT_TRUE(locator::StoreLocation(location));
    const auto value = testsupport::ReadStoredLocation();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, REG_SZ);
    // The value's bytes are compared whole, so a missing or doubled NUL fails: the 37 characters
    // of this URL must be stored as 38 bytes.
    EXPECT_EQ(value->bytes, location + std::string(1, '\0'));
}

TEST_F(LocationStoreTest, StoringWithoutTheKeyCreatesNothing) {
    // No CreateConfigKey comes first here. Storing opens an existing key and must not make one.
    EXPECT_FALSE(locator::StoreLocation("/srv/palisar.xml"));
    EXPECT_FALSE(testsupport::LocationKeyExists());
}

TEST_F(LocationStoreTest, AFailedWriteIsReportedAndKeepsTheOldValue) {
    StoreLocation("/srv/old.xml");
    // A folder where the registry writes its new file makes every write fail, while the
    // key still opens.
    std::filesystem::create_directories(platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg.tmp");
    EXPECT_FALSE(locator::StoreLocation("/srv/new.xml"));
    std::string stored;
    ASSERT_TRUE(locator::ReadStoredLocation(stored));
    EXPECT_EQ(stored, "/srv/old.xml");
}

TEST_F(LocationStoreTest, ALongerStoredValueReadsAsMissing) {
    // One character over the limit is enough. The value is treated as absent and not cut to fit,
    // since a shortened path would name another file.
    StoreLocation(std::string(config::kMaxLocationChars + 1, 'a'));
    std::string stored = "untouched";
    EXPECT_FALSE(locator::ReadStoredLocation(stored));
}

TEST_F(LocationStoreTest, ChecksDocumentsByTheirRequiredElements) {
    const std::string valid = SaveDefaultDocument("palisar.xml");
    EXPECT_TRUE(locator::CheckConfigLocation(valid));
    // Well-formed XML is not enough: this document parses but lacks a required element. The lines
    // after it try text that is not XML, an empty location and a file that does not exist.
    EXPECT_FALSE(
        locator::CheckConfigLocation(WriteFile("noselfmode.xml", DocumentWithoutSelfMode())));
    EXPECT_FALSE(locator::CheckConfigLocation(WriteFile("notxml.xml", "Palisar")));
    EXPECT_FALSE(locator::CheckConfigLocation(""));
    EXPECT_FALSE(locator::CheckConfigLocation(File("missing.xml").string()));
}

TEST_F(LocationStoreTest, TheCauseOfARefusedLocationGoesToTheLog) {
    const std::string noSelfMode = WriteFile("noselfmode.xml", DocumentWithoutSelfMode());
    // Capturing has to start before the check and stop before the expectation, so that `log` holds
    // what the check wrote.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(locator::CheckConfigLocation(noSelfMode));
    const std::string log = testing::internal::GetCapturedStderr();
    // Searching for a part of the log leaves open what is written before it. The part must name
    // the location first and then the cause.
    EXPECT_NE(log.find(": not a settings document: " + noSelfMode +
                       ": missing element Palisar/schedule/self/mode"),
              std::string::npos)
        << log;
}

TEST_F(LocationStoreTest, AValidDocumentBeyondTheLocationLengthIsRefused) {
    // The readers keep at most 259 characters, so a longer location could never be used.
    const auto folder = File(std::string(150, 'd')) / std::string(100, 'e');
    std::filesystem::create_directories(folder);
    // SaveDefaultDocument is given a name relative to the user's folder, so the full path is
    // turned back into a relative one.
    const std::string path =
        SaveDefaultDocument((folder / "palisar.xml").lexically_relative(user_.Path()).string());
    // The part below the user's folder alone has 150 + 1 + 100 + 1 + 11 = 263 characters, so the
    // path is too long however short that folder's own path is.
    ASSERT_GT(path.size(), config::kMaxLocationChars);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file exists and its content is the default document, which leaves the length as the
    // reason for the refusal.
    EXPECT_FALSE(locator::CheckConfigLocation(path));
}

TEST_F(LocationStoreTest, HttpLocationIsCheckedAsTheReadersWillLoadIt) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.Serve("/palisar.xml", std::string(config::DefaultDocumentText()));
    server.Serve("/noselfmode.xml", DocumentWithoutSelfMode());

    EXPECT_TRUE(locator::CheckConfigLocation(server.Url("/palisar.xml")));
    // Asked with the readers' final slash first; the server's 404 to that brought the text
    // as typed.
    EXPECT_EQ(server.RequestCount("/palisar.xml/"), 1u);
    EXPECT_EQ(server.RequestCount("/palisar.xml"), 1u);
    // The counts alone do not give the order. The last request being the plain path shows that the
    // slashed form went first.
    EXPECT_EQ(server.LastRequestLine(), "GET /palisar.xml HTTP/1.1");
    EXPECT_FALSE(locator::CheckConfigLocation(server.Url("/noselfmode.xml")));
    const platform::Result<void> missing = locator::CheckConfigLocation(server.Url("/missing.xml"));
    // This must be an ASSERT, because the error is read next and there is one just when the check
    // failed.
    ASSERT_FALSE(missing);
    // When both forms get a 404, the message names the URL as typed, without the added slash.
    EXPECT_EQ(missing.error().Message(), server.Url("/missing.xml") + ": HTTP 404");
}

}  // namespace
