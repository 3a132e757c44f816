/*
 * Exercises the path from a stored location text to a loaded settings document: the text rules
 * (final slash, comparison), the registry lookup with its user and machine stores, and loading
 * from disk or over HTTP. Tables drive the pure text rules and the choice between stores, while
 * the fixture tests write registry values or damage whole hive files and then call the readers or
 * LoadConfigured. HTTP cases talk to a server on the loopback address, so they can check which
 * path was requested and how often. Several failure checks preset the output text to "kept", so
 * that a write on failure shows up.
 */
#include "testsupport/ChildProcess.h"
#include "testsupport/SettingsFixture.h"

#include "config/ConfigDocument.h"
#include "config/ConfigLocation.h"
#include "config/DefaultDocument.h"
#include "platform/NamedEvent.h"
#include "platform/Registry.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

struct NormalizeCase {
    const char* name;
    const char* in;
    const char* out;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of a
    // byte dump of the struct.
    friend void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }
};

class NormalizeLocationTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeLocationTest, OnlyHttpLocationsGainAFinalSlash) {
    // NormalizeLocation edits its argument in place, so it gets a copy of the table's literal.
    std::string text = GetParam().in;
    config::NormalizeLocation(text);
    EXPECT_EQ(text, GetParam().out);
}

// The row's name becomes part of the test's name, so names must be unique within the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Locations, NormalizeLocationTest,
    ::testing::Values(
        NormalizeCase{"Empty", "", ""},
        NormalizeCase{"LocalPath", "/home/user/palisar.xml", "/home/user/palisar.xml"},
        NormalizeCase{"RelativePath", "palisar.xml", "palisar.xml"},
        NormalizeCase{"HttpFile", "http://example.com/palisar.xml",
                      "http://example.com/palisar.xml/"},
        NormalizeCase{"HttpHostOnly", "http://example.com", "http://example.com/"},
        NormalizeCase{"HttpSlash", "http://example.com/cfg/", "http://example.com/cfg/"},
        NormalizeCase{"Https", "https://example.com/a.xml", "https://example.com/a.xml/"},
        NormalizeCase{"UpperCaseScheme", "HTTP://example.com/a", "HTTP://example.com/a/"},
        NormalizeCase{"FileUrl", "file:///home/user/a.xml", "file:///home/user/a.xml"},
        NormalizeCase{"Ftp", "ftp://example.com/a.xml", "ftp://example.com/a.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizeLocation, SlashIsNotAddedPastTheLocationLimit) {
    std::string atLimit = "http://example.com/";
    // The prefix has 19 characters, so 240 letters bring the text to the 259 asserted next. It
    // ends in 'a', so only its length can keep the slash off.
    atLimit += std::string(config::kMaxLocationChars - atLimit.size(), 'a');
    ASSERT_EQ(atLimit.size(), 259u);
    std::string text = atLimit;
    config::NormalizeLocation(text);
    EXPECT_EQ(text, atLimit);

    // One character shorter leaves room for exactly the slash: 258 + 1 = 259.
    std::string below = atLimit.substr(0, 258);
    config::NormalizeLocation(below);
    EXPECT_EQ(below.size(), 259u);
    EXPECT_EQ(below.back(), '/');
}

struct SameLocationCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
    friend void PrintTo(const SameLocationCase& c, std::ostream* os) { *os << c.name; }
};

class SameLocationTest : public ::testing::TestWithParam<SameLocationCase> {};

TEST_P(SameLocationTest, PathsCompareExactlyAndUrlsIgnoreCaseInSchemeAndHostOnly) {
    const SameLocationCase& c = GetParam();
    EXPECT_EQ(config::SameLocation(c.a, c.b), c.same);
    // The comparison must not depend on which side a text is given, so each row is also tried with
    // its arguments swapped.
    EXPECT_EQ(config::SameLocation(c.b, c.a), c.same);
}

// Only the scheme and host fold case. The user name before '@', the port, the path and the query
// must match as written, and a plain path never equals the file URL that names the same file.
INSTANTIATE_TEST_SUITE_P(
    Locations, SameLocationTest,
    ::testing::Values(
        SameLocationCase{"SamePath", "/home/u/doc.xml", "/home/u/doc.xml", true},
        SameLocationCase{"PathCase", "/home/u/doc.xml", "/home/u/DOC.XML", false},
        SameLocationCase{"RelativePathCase", "doc.xml", "Doc.xml", false},
        SameLocationCase{"HostCase", "http://Example.COM/a.xml/", "http://example.com/a.xml/",
                         true},
        SameLocationCase{"SchemeCase", "HTTPS://example.com/a.xml", "https://example.com/a.xml",
                         true},
        SameLocationCase{"UrlPathCase", "http://example.com/A.xml", "http://example.com/a.xml",
                         false},
        SameLocationCase{"QueryCase", "http://example.com/a?X=1", "http://example.com/a?x=1",
                         false},
        SameLocationCase{"UserCase", "http://Bob@example.com/a", "http://bob@example.com/a", false},
        SameLocationCase{"PortDiffers", "http://example.com:81/a", "http://example.com/a", false},
        SameLocationCase{"Ipv6HostCase", "http://[::AB]:8080/a", "http://[::ab]:8080/a", true},
        SameLocationCase{"FileUrlHostCase", "file://LOCALHOST/a.xml", "file://localhost/a.xml",
                         true},
        SameLocationCase{"FileUrlPathCase", "file:///a.xml", "file:///A.xml", false},
        SameLocationCase{"PathAndUrl", "/a.xml", "file:///a.xml", false}),
    [](const auto& info) { return std::string(info.param.name); });

class ConfigLocationTest : public testsupport::SettingsFixture {
protected:
    // Binary mode keeps the bytes as they are, so a hive can be put back unchanged. A file that
    // cannot be opened yields an empty string rather than an error.
    static std::string ReadHive(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the next registry call reads it.
    static void WriteHive(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
};

TEST_F(ConfigLocationTest, MissingKeyOrValueMeansNoLocation) {
    std::string location = "kept";
    // This first call has to run before the key is created below: it covers the missing key, the
    // second call a key without the value.
    EXPECT_FALSE(config::ReadConfiguredLocation(location));
    UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
              ERROR_SUCCESS);
    EXPECT_FALSE(config::ReadConfiguredLocation(location));
    EXPECT_EQ(location, "kept");
    config::ConfigDocument doc;
    EXPECT_FALSE(doc.LoadConfigured());
}

// A damaged registry file is not "nothing configured": the reason names the file and the
// first line that breaks its layout.
TEST_F(ConfigLocationTest, ADamagedRegistryFileIsNamedWithItsLine) {
    StoreLocation("/srv/palisar.xml");
    const std::string hive = platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg";
    // The intact text is kept so that the same bytes can be restored further down.
    const std::string whole = ReadHive(hive);
    ASSERT_FALSE(whole.empty());
    WriteHive(hive, "\xEF\xBB\xBF" + whole);  // a byte-order mark in front
    std::string location = "kept";
    EXPECT_FALSE(config::ReadConfiguredLocation(location));
    EXPECT_EQ(location, "kept");
    // ReadConfiguredLocation only reports success or failure. ConfiguredLocation gives the reason,
    // which is what tells a damaged store from an empty one.
    const platform::Result<void> configured = config::ConfiguredLocation(location);
    ASSERT_FALSE(configured);
    EXPECT_EQ(location, "kept");
    EXPECT_EQ(configured.error().Kind(), platform::ErrorKind::Malformed);
    EXPECT_EQ(configured.error().Message(), "the registry file " + hive + " is damaged (line 1)");
    config::ConfigDocument doc;
    const platform::Result<void> loaded = doc.LoadConfigured();
    ASSERT_FALSE(loaded);
    // LoadConfigured must pass the lookup's reason on unchanged instead of wrapping it in one of
    // its own.
    EXPECT_EQ(loaded.error().Message(), configured.error().Message());

    // Restoring the bytes makes the lookup succeed again, so a failure is not remembered between
    // calls. Removing the file then gives the "nothing configured" reason, not the damaged one.
    WriteHive(hive, whole);
    ASSERT_TRUE(config::ConfiguredLocation(location));
    EXPECT_EQ(location, "/srv/palisar.xml");
    std::filesystem::remove(hive);
    const platform::Result<void> none = config::ConfiguredLocation(location);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().Message(), "no settings document is configured");
}

TEST_F(ConfigLocationTest, ValueOf259CharactersIsReadAndOf260IsMissing) {
    // 259 characters and a terminator take 260 bytes, the most the reader accepts. One more
    // character makes the value count as missing; it is not cut short.
    const std::string fits(259, 'p');
    StoreLocation(fits);
    std::string location;
    ASSERT_TRUE(config::ReadConfiguredLocation(location));
    EXPECT_EQ(location, fits);

    StoreLocation(fits + "q");
    EXPECT_FALSE(config::ReadConfiguredLocation(location));
    // The earlier result is still in place, so the refused value did not overwrite it with a
    // shortened text.
    EXPECT_EQ(location, fits);
}

TEST_F(ConfigLocationTest, ValueWithoutTerminatorFillingTheBufferIsMissing) {
    UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
              ERROR_SUCCESS);
    // The byte count passed below is 260, which leaves out the string's terminating zero. The
    // value is therefore written directly here, with all 260 bytes being text.
    const std::string raw(260, 'r');
    ASSERT_EQ(RegSetValueExA(key.get(), config::ConfigValueName, REG_SZ,
                             reinterpret_cast<const BYTE*>(raw.data()), 260),
              ERROR_SUCCESS);
    std::string location;
    EXPECT_FALSE(config::ReadConfiguredLocation(location));
}

TEST_F(ConfigLocationTest, LoadConfiguredLoadsTheStoredPath) {
    const std::string path = WriteFile("palisar.xml", std::string(config::DefaultDocumentText()));
    StoreLocation(path);
    config::ConfigDocument doc;
    // Loading the default first sets the modified flag to 1, so the 0 checked later can only come
    // from LoadConfigured clearing it.
    ASSERT_TRUE(doc.LoadDefault());
    ASSERT_EQ(doc.Modified(), 1);
    ASSERT_TRUE(doc.LoadConfigured());
    EXPECT_EQ(doc.Modified(), 0);
    EXPECT_EQ(doc.Location(), path);
}

TEST_F(ConfigLocationTest, EmptyOrBrokenConfiguredDocumentFailsToLoad) {
    StoreLocation("");
    config::ConfigDocument doc;
    EXPECT_FALSE(doc.LoadConfigured());
    // The root element alone is well-formed XML, so it is refused for what it lacks and not for
    // its syntax.
    StoreLocation(WriteFile("broken.xml", "<Palisar/>"));
    EXPECT_FALSE(doc.LoadConfigured());
    // Neither failed load may leave its location behind in the document.
    EXPECT_TRUE(doc.Location().empty());
}

TEST_F(ConfigLocationTest, HttpLocationIsLoadedWithTheSlashAppended) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // The stored text names a file; the reader asks for it with a final slash.
    server.Serve("/cfg/palisar.xml/", std::string(config::DefaultDocumentText()));
    const std::string typed = server.Url("/cfg/palisar.xml");
    StoreLocation(typed);
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadConfigured());
    // The document keeps the form that was actually fetched, slash included, and not the text in
    // the registry.
    EXPECT_EQ(doc.Location(), typed + "/");
    EXPECT_EQ(server.LastRequestLine(), "GET /cfg/palisar.xml/ HTTP/1.1");
    // The expected value is a present but empty name, which differs from having no name at all;
    // hence the explicit optional.
    EXPECT_EQ(doc.DisplayName(), std::optional<std::string>("")) << "ends with a slash";

    // Loading the text exactly as typed (the locator's check) asks for it without one.
    server.Serve("/cfg/palisar.xml", std::string(config::DefaultDocumentText()));
    config::ConfigDocument typedDoc;
    // Load takes the text as given and adds no slash; that happens only on the LoadConfigured
    // path.
    EXPECT_TRUE(typedDoc.Load(typed));
    EXPECT_EQ(typedDoc.DisplayName(), std::optional<std::string>("palisar.xml"));
}

TEST_F(ConfigLocationTest, AFileUrlWhoseServerRefusesTheSlashIsLoadedAsStored) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // Only the form without the slash is served, so the first request fails and the second, for
    // the stored text, succeeds.
    server.Serve("/cfg/palisar.xml", std::string(config::DefaultDocumentText()));
    const std::string stored = server.Url("/cfg/palisar.xml");
    StoreLocation(stored);
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadConfigured());
    // The two counts pin the order and the cost of the fallback: one request for each form and no
    // repeats.
    EXPECT_EQ(server.RequestCount("/cfg/palisar.xml/"), 1u) << "the slashed form first";
    EXPECT_EQ(server.RequestCount("/cfg/palisar.xml"), 1u);
    EXPECT_EQ(doc.Location(), stored);
    EXPECT_EQ(doc.DisplayName(), std::optional<std::string>("palisar.xml"));

    // Refused both ways: the cause is the one for the text as stored.
    const std::string gone = server.Url("/cfg/gone.xml");
    StoreLocation(gone);
    // The document loaded above is reused on purpose, so that the last check can show its old
    // location surviving the failure.
    const platform::Result<void> failed = doc.LoadConfigured();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Message(), gone + ": HTTP 404");
    EXPECT_EQ(failed.error().HttpStatus(), 404);
    EXPECT_EQ(doc.Location(), stored) << "a failed load changes nothing";
}

TEST_F(ConfigLocationTest, HttpErrorsAndInvalidDocumentsFailToLoad) {
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // The served paths end in a slash because the stored texts gain one: "/missing" is requested
    // as "/missing/". This one has a body as well, but status 404 decides.
    server.Serve("/missing/", "<Palisar/>", 404);
    // This answer arrives with success and is refused for its content, while "/unknown" is not
    // served at all.
    server.Serve("/invalid/", "<Palisar><general/></Palisar>");
    config::ConfigDocument doc;
    for (const char* path : {"/missing", "/invalid", "/unknown"}) {
        StoreLocation(server.Url(path));
        EXPECT_FALSE(doc.LoadConfigured()) << path;
    }
}

// A listening socket whose connections nobody ever answers.
class SilentServer {
public:
    // The kernel completes connections from the listen queue without an accept, so a client
    // connects and then waits for a reply that never comes. The checks are EXPECT because ASSERT
    // returns from the function, which a constructor does not allow.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // Zero initialisation leaves the port at 0, which lets the kernel pick a free one.
        // getsockname below then reads back the number chosen.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(fd_, 8), 0);
        // The length goes in as the buffer's size and comes back as the size of the address, so it
        // has to be set before the call.
        socklen_t len = sizeof addr;
        EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ConfigLocationTest, ServerThatNeverAnswersFailsWithinTheBound) {
    SilentServer server;
    StoreLocation("http://127.0.0.1:" + std::to_string(server.port()) + "/palisar.xml");
    config::ConfigDocument doc;
    // The steady clock is not moved by changes to the system time, so the measured span is the
    // real waiting time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(doc.LoadConfigured());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 70s) << "the total bound";
}

TEST_F(ConfigLocationTest, SaveAndNotifyWakesAFilterInAnotherProcess) {
    // The reload waiter helper says "ready" once it holds the event, and exits 0 when woken.
    testsupport::ChildProcess waiter({RELOAD_WAITER_PATH, "20000"});
    ASSERT_TRUE(waiter.Started());
    // The save must wait for this line. A signal given before the waiter holds the event would
    // find no event to set, and the waiter would not be woken.
    ASSERT_EQ(waiter.ReadLine(20000), "ready");
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    // Saving elsewhere than the configured location signals all the same.
    ASSERT_TRUE(doc.SaveAndNotify(File("elsewhere.xml").string()));
    EXPECT_EQ(waiter.WaitForExit(30000), 0);
}

TEST_F(ConfigLocationTest, SaveAndNotifyWithNoFilterRunningSignalsNothing) {
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    ASSERT_TRUE(doc.SaveAndNotify(File("a.xml").string()));
    EXPECT_EQ(doc.Modified(), 0);
    // This has to come before CreateOrOpen below, which would itself bring the event into being. A
    // null result shows that the save left no event behind.
    EXPECT_EQ(platform::NamedEvent::OpenForSetting(config::ReloadEventName), nullptr);
    // A filter that starts afterwards finds the event not signalled and reads the saved file.
    auto event = platform::NamedEvent::CreateOrOpen(config::ReloadEventName);
    ASSERT_NE(event, nullptr);
    // A timeout proves the new event starts unsignalled, so the earlier save causes no needless
    // reload.
    EXPECT_EQ(event->WaitFor(50ms), platform::NamedEvent::WaitResult::TimedOut);
    StoreLocation(File("a.xml").string());
    config::ConfigDocument filter;
    EXPECT_TRUE(filter.LoadConfigured());
}

// Whose location every program uses: the user's, else the machine's; the machine's first
// when its administrator locked it.
struct PolicyRow {
    const char* name;
    const char* user;     // the user's "config" (nullptr: none)
    const char* machine;  // the machine's "config" (nullptr: none)
    // nullopt stores no lock value at all, which differs from a stored 0, though neither locks.
    std::optional<DWORD> lock;
    const char* expected;  // nullptr: none configured
    // Compared only when a location is expected; rows with a null expected return before that
    // check.
    config::LocationSource source;
};
void PrintTo(const PolicyRow& row, std::ostream* os) { *os << row.name; }

// ConfigLocationTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class LocationPolicyTest : public ConfigLocationTest,
                           public ::testing::WithParamInterface<PolicyRow> {};

TEST_P(LocationPolicyTest, ChoosesTheUsersOrTheMachinesLocation) {
    const PolicyRow& row = GetParam();
    if (row.user) StoreLocation(row.user);
    // A row with neither a machine location nor a lock writes no machine store, so the lookup also
    // runs with that store absent.
    if (row.machine || row.lock) {
        ASSERT_TRUE(testsupport::StoreMachineSettings(
            row.machine ? std::optional<std::string_view>(row.machine) : std::nullopt, row.lock));
    }
    std::string location = "kept";
    config::LocationSource source = config::LocationSource::User;
    const platform::Result<void> found = config::ConfiguredLocation(location, &source);
    // With nothing configured the kind must be NotFound and the output untouched; the checks on
    // the winner and the user's own value do not apply.
    if (row.expected == nullptr) {
        ASSERT_FALSE(found);
        EXPECT_EQ(found.error().Kind(), platform::ErrorKind::NotFound);
        EXPECT_EQ(location, "kept");
        return;
    }
    ASSERT_TRUE(found) << found.error().Message();
    EXPECT_EQ(location, row.expected);
    EXPECT_EQ(source, row.source);
    // What Tandrel shows and replaces is the user's own, whatever wins.
    std::string own;
    // UserLocation ignores the machine's store: in the "locked" row the lookup gives the intranet
    // address while this still gives "/home/u/p.xml".
    EXPECT_EQ(static_cast<bool>(config::UserLocation(own)), row.user != nullptr);
    if (row.user) {
        EXPECT_EQ(own, row.user);
    }
}

using Source = config::LocationSource;
// The lock only changes the order when the machine also has a usable location. With both stored, 0
// leaves the user's in front, while 1 and 7 alike put the machine's first. In the last row the
// overlong text counts as no location, so despite the lock nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Policies, LocationPolicyTest,
    ::testing::Values(
        PolicyRow{"nothing", nullptr, nullptr, std::nullopt, nullptr, Source::User},
        PolicyRow{"user_only", "/home/u/p.xml", nullptr, std::nullopt, "/home/u/p.xml",
                  Source::User},
        PolicyRow{"machine_only", nullptr, "/etc/palisar/Palisar.xml", std::nullopt,
                  "/etc/palisar/Palisar.xml", Source::Machine},
        PolicyRow{"user_overrides_the_machine", "/home/u/p.xml", "/etc/palisar/Palisar.xml",
                  std::nullopt, "/home/u/p.xml", Source::User},
        PolicyRow{"unlocked_by_zero", "/home/u/p.xml", "/etc/palisar/Palisar.xml", 0u,
                  "/home/u/p.xml", Source::User},
        PolicyRow{"locked", "/home/u/p.xml", "http://intranet/palisar/", 1u,
                  "http://intranet/palisar/", Source::MachineLocked},
        PolicyRow{"locked_by_any_non_zero", "/home/u/p.xml", "/etc/palisar/Palisar.xml", 7u,
                  "/etc/palisar/Palisar.xml", Source::MachineLocked},
        PolicyRow{"locked_without_a_user_value", nullptr, "/etc/palisar/Palisar.xml", 1u,
                  "/etc/palisar/Palisar.xml", Source::MachineLocked},
        // A lock without a location of the machine's locks nothing.
        PolicyRow{"lock_without_a_machine_location", "/home/u/p.xml", nullptr, 1u, "/home/u/p.xml",
                  Source::User},
        PolicyRow{"lock_alone", nullptr, nullptr, 1u, nullptr, Source::User},
        // A machine location of 260 characters is missing, as a user's is.
        PolicyRow{
            "overlong_machine_location", nullptr,
            "/etc/palisar/"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.xml",
            1u, nullptr, Source::User}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigLocationTest, EveryProgramLoadsTheMachinesDocumentForAUserWithNone) {
    const std::string path = WriteFile("system.xml", std::string(config::DefaultDocumentText()));
    // No user value is stored in this test, so the machine's location is the only candidate.
    ASSERT_TRUE(testsupport::StoreMachineSettings(path, std::nullopt));
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadConfigured());
    EXPECT_EQ(doc.Location(), path);
    EXPECT_EQ(doc.Modified(), 0);
}

// A machine store that cannot be read leaves the lock unknown: the user's value is not used
// as if the machine had none, and the machine's file is named.
TEST_F(ConfigLocationTest, ADamagedMachineStoreIsNamedAndNothingIsUsed) {
    // A usable user value is stored on purpose: falling back to it would make the lookup succeed
    // and the test fail.
    StoreLocation("/home/u/p.xml");
    ASSERT_TRUE(testsupport::StoreMachineSettings("/etc/palisar/Palisar.xml", 1u));
    const std::string hive = platform::MachineRegistryFolders().front() + "/HKEY_LOCAL_MACHINE.reg";
    // The valid content stays in front and only the added line breaks the layout, so one bad line
    // is enough to refuse the whole store.
    WriteHive(hive, ReadHive(hive) + "garbage\n");
    std::string location = "kept";
    const platform::Result<void> found = config::ConfiguredLocation(location);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().Kind(), platform::ErrorKind::Malformed);
    // Only the file's path is looked for, so the rest of the wording may change without breaking
    // this test.
    EXPECT_NE(found.error().Message().find(hive), std::string::npos) << found.error().Message();
    EXPECT_EQ(location, "kept");
}

}  // namespace
