// What the host reads of the configured document and how it sends it: the filter's reading
// (the same fields, each list only in its mode, the same failures), the payload, and its
// cutting into messages that each fit the browsers' bound.
#include "nativehost/HostSettings.h"

#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"
#include "nativehost/Framing.h"
#include "nativehost/JsonMessage.h"
#include "testsupport/SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nativehost::HostSettings;

// Load goes the whole way through a file on disk and the stored location, since
// LoadConfiguredSettings is given no path. Every Load saves under the same file name, so a test
// that calls it again starts from the default document once more and keeps nothing of the earlier
// edit.
class HostSettingsTest : public testsupport::SettingsFixture {
protected:
    // The default document with `edit` applied, saved and configured, then read as the host
    // reads it at start.
    HostSettings Load(const std::function<void(config::ConfigDocument&)>& edit,
                      const std::string& previousPassword = {}) {
        config::ConfigDocument document;
        // EXPECT instead of ASSERT, here and below: a fatal assertion returns without a value,
        // which a function returning HostSettings cannot do.
        EXPECT_TRUE(document.LoadDefault());
        // An empty std::function throws when called, so a test may pass nullptr to read the
        // default document unchanged.
        if (edit) edit(document);
        const std::string path = File("Palisar.xml").string();
        // The file must be saved and its location stored before the load on the last line, which
        // finds the document through that location.
        EXPECT_TRUE(document.Save(path));
        StoreLocation(path);
        return nativehost::LoadConfiguredSettings(previousPassword);
    }
};

// One mode with the lists expected from it. The expected hosts stand in lower case and in the
// order they were added, because the test compares them element by element.
struct ListCase {
    const char* label;
    std::int32_t mode;
    // Decides in the visual mode whether the banned list is read: true gives the banned hosts,
    // false gives an empty list.
    bool disbanned;
    std::vector<std::string> allowed;  // expected
    std::vector<std::string> banned;   // expected
};
// Lets GoogleTest name the case by its label in a failure instead of dumping its bytes. It is
// found by the argument's type, so it has to stay in the namespace of ListCase.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds just the parameter. The fixture is a GoogleTest fixture already, and
// TestWithParam would bring in a second Test base.
class HostSettingsLists : public HostSettingsTest,
                          public ::testing::WithParamInterface<ListCase> {};

// Both lists hold names in every case; only the mode decides which are read.
TEST_P(HostSettingsLists, ReadsTheListsTheFilterReadsInItsMode) {
    const ListCase& c = GetParam();
    const HostSettings s = Load([&](config::ConfigDocument& d) {
        d.SetInt("Palisar/general/mode", c.mode);
        d.SetBool("Palisar/general/disbanned", c.disbanned);
        // Mixed case on purpose: the expected lists are lower case, so a reading that kept the
        // document's spelling would fail.
        d.AddAllowed("www.Example.COM");
        d.AddAllowed("Other.example");
        d.AddBanned("Ads.Example.Net");
        // The literal is cut in two because a hex escape takes in every hex digit after it: the
        // "c" of "cher" would become part of \xBC. The entry appears in no expected list.
        d.AddBanned(
            "b\xC3\xBC"
            "cher.example");                  // no ASCII host matches it
        // Expected back as "index.example", so this letter is folded to a plain i, while the name
        // with the u umlaut above is dropped. The "n" after \xB1 is no hex digit, so this literal
        // needs no cut.
        d.AddBanned("\xC4\xB1ndex.example");  // dotless i: INDEX.EXAMPLE
    });
    // Stops here on a failed load, so that the cause is printed and not a row of differences that
    // follow from it.
    ASSERT_TRUE(s.loaded) << s.error;
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.allowed.Hosts(), c.allowed);
    EXPECT_EQ(s.banned.Hosts(), c.banned);
}

// In the last case mode 2 gives two empty lists although disbanned is true, and the mode itself
// still comes back as stored. The labels become test names as they are, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, HostSettingsLists,
    ::testing::Values(ListCase{"visual_banned_sites_refused",
                               config::VisualMode,
                               true,
                               {},
                               {"ads.example.net", "index.example"}},
                      ListCase{"visual_banned_sites_allowed", config::VisualMode, false, {}, {}},
                      ListCase{"only_allowed_sites",
                               config::OnlyAllowedSites,
                               true,
                               {"www.example.com", "other.example"},
                               {}},
                      ListCase{"another_mode_uses_neither_list", 2, true, {}, {}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

TEST_F(HostSettingsTest, ReadsTheSwitchesAndBothSchedules) {
    const HostSettings s = Load([](config::ConfigDocument& d) {
        d.SetBool("Palisar/general/banners", false);
        d.SetBool("Palisar/general/popup", true);
        // The two schedules get different values throughout, so a field read from the wrong
        // schedule, or from and to exchanged, shows up.
        d.SetInt("Palisar/schedule/ie/mode", config::DisableInInterval);
        d.SetInt("Palisar/schedule/ie/interval/from/Hour", 9);
        d.SetInt("Palisar/schedule/ie/interval/from/Min", 15);
        d.SetInt("Palisar/schedule/ie/interval/to/Hour", 17);
        d.SetInt("Palisar/schedule/ie/interval/to/Min", 45);
        // The mode is expected back as 7: the reading hands the number on and does not bring it
        // into a range.
        d.SetInt("Palisar/schedule/self/mode", 7);
        // This interval runs over midnight, from 22 to 6. Both ends must come back as written,
        // neither swapped nor put in order.
        d.SetInt("Palisar/schedule/self/interval/from/Hour", 22);
        d.SetInt("Palisar/schedule/self/interval/to/Hour", 6);
    });
    ASSERT_TRUE(s.loaded) << s.error;
    EXPECT_FALSE(s.banners);
    EXPECT_TRUE(s.popup);
    EXPECT_EQ(s.ieMode, config::DisableInInterval);
    EXPECT_EQ(s.ieFrom.hour, 9);
    EXPECT_EQ(s.ieFrom.minute, 15);
    EXPECT_EQ(s.ieTo.hour, 17);
    EXPECT_EQ(s.ieTo.minute, 45);
    EXPECT_EQ(s.selfMode, 7);
    EXPECT_EQ(s.selfFrom.hour, 22);
    EXPECT_EQ(s.selfTo.hour, 6);
}

// Three documents, each loaded afresh: a text without the switch, the switch without a text, then
// both. The first two lean on the default document having the password off and its text empty.
TEST_F(HostSettingsTest, APasswordIsAskedOnlyWhenEnabledWithAStoredForm) {
    EXPECT_FALSE(Load([](config::ConfigDocument& d) {
                     d.SetText("Palisar/general/password/text", "secret");
                 }).AsksPassword());
    EXPECT_FALSE(Load([](config::ConfigDocument& d) {
                     d.SetBool("Palisar/general/password/enable", true);
                 }).AsksPassword());
    const HostSettings asked = Load([](config::ConfigDocument& d) {
        d.SetBool("Palisar/general/password/enable", true);
        d.SetText("Palisar/general/password/text", "secret");
    });
    EXPECT_TRUE(asked.AsksPassword());
    EXPECT_EQ(asked.passwordText, "secret");
    // The stored form stays here: the payload only says that one is asked.
    EXPECT_EQ(nativehost::SettingsPayload(asked).find("secret"), std::string::npos);
}

TEST_F(HostSettingsTest, ADocumentWithoutThePasswordTextKeepsThePreviousOne) {
    config::ConfigDocument document;
    ASSERT_TRUE(document.LoadDefault());
    std::string text(config::DefaultDocumentText());
    const std::string element = "<text/>";
    // Takes the first "<text/>" in the default document. The assertion below guards the erase,
    // which would throw for a position of npos.
    const std::size_t at = text.find(element);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, element.size());
    StoreLocation(WriteFile("Palisar.xml", text));
    // A missing password element is no failure: the load succeeds and the caller's earlier text
    // stands in for it. The other fixture tests that call Load pass an empty one.
    const HostSettings s = nativehost::LoadConfiguredSettings("earlier");
    ASSERT_TRUE(s.loaded) << s.error;
    EXPECT_EQ(s.passwordText, "earlier");
}

TEST_F(HostSettingsTest, AFailedLoadRestrictsNothingAndSaysWhy) {
    // No location has been stored yet, so this load has no document to read. It has to come before
    // the StoreLocation below. The previous password survives the failure.
    HostSettings none = nativehost::LoadConfiguredSettings("kept");
    EXPECT_FALSE(none.loaded);
    EXPECT_FALSE(none.error.empty());
    EXPECT_EQ(none.passwordText, "kept");

    // Well-formed XML that lacks a required element. The error has to name the full path of that
    // element, so a user can find it in the document.
    StoreLocation(WriteFile("broken.xml", "<Palisar><general/></Palisar>"));
    const HostSettings invalid = nativehost::LoadConfiguredSettings({});
    EXPECT_FALSE(invalid.loaded);
    EXPECT_NE(invalid.error.find("missing element Palisar/general/mode"), std::string::npos)
        << invalid.error;
    EXPECT_EQ(invalid.banned.Count(), 0u);
}

// The payload split into its header and its host lines.
struct Parsed {
    nativehost::JsonObject header;
    std::vector<std::string> lines;
};
// Reads the first line as the JSON header and leaves the host lines in their sent form; DecodeList
// turns those back into hosts. A header that does not parse is reported and replaced by an empty
// object, so the caller's checks fail instead of reading an empty optional.
Parsed Parse(const std::string& payload) {
    std::istringstream in(payload);
    std::string first;
    std::getline(in, first);
    auto header = nativehost::JsonObject::Parse(first);
    EXPECT_TRUE(header) << first;
    Parsed parsed{header.value_or(nativehost::JsonObject()), {}};
    for (std::string line; std::getline(in, line);) parsed.lines.push_back(line);
    return parsed;
}

// Takes a copy, so the caller's list keeps its order. Comparing sorted lists leaves the order of
// sending open but still notices a host that is lost or doubled.
std::vector<std::string> Sorted(std::vector<std::string> hosts) {
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

TEST(SettingsPayload, HoldsTheHeaderThenTheAllowedThenTheBannedHosts) {
    HostSettings s;
    s.loaded = true;
    s.mode = 1;
    s.banners = true;
    s.ieMode = 1;
    s.ieFrom = {9, 5};
    s.allowed.Add("a.example");
    s.allowed.Add("www.b.example");
    s.allowed.Add("a.example");  // a host given twice goes once
    s.banned.Add("c.example");
    // Dropped without an error: the header counts one banned host, although two were added.
    s.banned.Add(std::string(260, 'h'));  // longer than any request's host
    const Parsed parsed = Parse(nativehost::SettingsPayload(s));
    EXPECT_EQ(parsed.header.Integer("format", 0, 9), 2);
    EXPECT_EQ(parsed.header.Integer("mode", 0, 9), 1);
    EXPECT_EQ(parsed.header.Integer("ieMode", 0, 9), 1);
    EXPECT_EQ(parsed.header.Integer("ieFromHour", 0, 99), 9);
    EXPECT_EQ(parsed.header.Integer("ieFromMin", 0, 99), 5);
    EXPECT_EQ(parsed.header.Integer("allowed", 0, 9), 2);
    EXPECT_EQ(parsed.header.Integer("banned", 0, 9), 1);
    EXPECT_EQ(parsed.header.Integer("allowedBytes", 0, 99), 9 + 13);
    EXPECT_EQ(parsed.header.Integer("bannedBytes", 0, 99), 9);
    // Two allowed lines and then one banned line. The header's counts are what tells a reader
    // where one list ends and the next begins.
    ASSERT_EQ(parsed.lines.size(), 3u);
    const std::vector<std::string> allowed(parsed.lines.begin(), parsed.lines.begin() + 2);
    EXPECT_EQ(Sorted(nativehost::DecodeList(allowed)),
              (std::vector<std::string>{"a.example", "www.b.example"}));
    // The banned line is decoded alone, which works because the second list does not build on the
    // lines of the first.
    EXPECT_EQ(nativehost::DecodeList({parsed.lines[2]}), std::vector<std::string>{"c.example"});
}

TEST(SettingsPayload, HostsOfOneDomainShareTheirText) {
    HostSettings s;
    s.loaded = true;
    std::vector<std::string> hosts;
    for (int i = 0; i < 1000; ++i) {
        hosts.push_back("tracker" + std::to_string(i) + ".ads.example.net");
        s.banned.Add(hosts.back());
    }
    // What the hosts would take written out in full, one per line: 24 characters for
    // "tracker0.ads.example.net" plus its line end, 26890 bytes in all. The lines sent must stay
    // below half of that, 13445.
    std::size_t text = 0;
    for (const std::string& host : hosts) text += host.size() + 1;
    const Parsed parsed = Parse(nativehost::SettingsPayload(s));
    std::size_t sent = 0;
    for (const std::string& line : parsed.lines) sent += line.size() + 1;
    EXPECT_LT(sent, text / 2);
    EXPECT_EQ(Sorted(nativehost::DecodeList(parsed.lines)), Sorted(hosts));
}

// Concatenates the data of one generation's messages, checking each envelope.
std::string Reassemble(const std::vector<std::string>& messages, std::int64_t generation,
                       std::size_t maxMessage) {
    std::string payload;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // The bound holds for the whole message, envelope and escapes included, not just for its
        // data.
        EXPECT_LE(messages[i].size(), maxMessage);
        const auto m = nativehost::JsonObject::Parse(messages[i]);
        EXPECT_TRUE(m);
        // The empty result also makes the caller's comparison with the payload fail.
        if (!m) return {};
        EXPECT_EQ(m->String("type"), std::optional<std::string>("settings"));
        EXPECT_EQ(m->Integer("generation", 0, 1 << 30), generation);
        EXPECT_EQ(m->Integer("chunk", 0, 1 << 30), static_cast<std::int64_t>(i));
        EXPECT_EQ(m->Integer("chunks", 0, 1 << 30), static_cast<std::int64_t>(messages.size()));
        const std::string data = m->String("data").value_or("");
        // Chunks end at line ends, so a receiver can work through one without waiting for the rest
        // of a line.
        EXPECT_TRUE(data.empty() || data.back() == '\n') << "a chunk ends inside a line";
        payload += data;
    }
    return payload;
}

TEST(SettingsMessages, EveryChunkFitsAndTheyGiveThePayloadBack) {
    HostSettings s;
    s.loaded = true;
    // The data travels as a JSON string, so the header's quotes and every line end in it grow by
    // escaping as well. A cut measured on the raw text could pass the bound, which Reassemble
    // would report.
    s.error = "quotes \" and \\ and \x01 cost more once escaped";
    for (int i = 0; i < 500; ++i) s.banned.Add("host" + std::to_string(i) + ".example");
    const std::string payload = nativehost::SettingsPayload(s);
    // The small bounds force several chunks, and the browsers' bound takes the same payload in
    // one, so both paths are covered.
    for (std::size_t max : {std::size_t{700}, std::size_t{2000}, nativehost::kMaxOutgoingMessage}) {
        const auto messages = nativehost::SettingsMessages(5, payload, max);
        ASSERT_TRUE(messages) << messages.error().Message();
        EXPECT_EQ(Reassemble(*messages, 5, max), payload) << "bound " << max;
        if (max == 700) {
            EXPECT_GT(messages->size(), 3u);
        }
        if (max == nativehost::kMaxOutgoingMessage) {
            EXPECT_EQ(messages->size(), 1u);
        }
    }
}

// The 250 letters alone are below the bound of 300, but the envelope takes room too. As lines are
// not split between messages, the call gives an error and no partial list.
TEST(SettingsMessages, ALineLongerThanAMessageCannotBeSent) {
    HostSettings s;
    s.banned.Add(std::string(250, 'a'));
    EXPECT_FALSE(nativehost::SettingsMessages(1, nativehost::SettingsPayload(s), 300));
}

TEST(SettingsMessages, AMillionHostsGoInChunksUnderTheBrowsersBound) {
    HostSettings s;
    s.loaded = true;
    for (int i = 0; i < 1000000; ++i) s.banned.Add("h" + std::to_string(i) + ".example.net");
    const std::string payload = nativehost::SettingsPayload(s);
    // The longest host here, "h999999.example.net", has 19 characters, so the 64 bytes of slack
    // allowed below are more than one line needs. The last message holds the remainder and is left
    // out of that check.
    const auto messages = nativehost::SettingsMessages(1, payload, nativehost::kMaxOutgoingMessage);
    ASSERT_TRUE(messages);
    // Filled up to the bound but for less than a line, so there are few round trips.
    for (std::size_t i = 0; i + 1 < messages->size(); ++i)
        EXPECT_GT((*messages)[i].size(), nativehost::kMaxOutgoingMessage - 64) << "chunk " << i;
    EXPECT_EQ(Reassemble(*messages, 1, nativehost::kMaxOutgoingMessage), payload);
}

}  // namespace
