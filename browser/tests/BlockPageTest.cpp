// The block page without the engine: why the settings refuse an address, the page's text,
// and the block page's URL carrying the refused address whole.
#include "browser/BlockPage.h"
#include "browser/BlockScheme.h"
#include "config/ConfigDocument.h"
#include "testsupport/SettingsFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using browser::BlockExplanation;
using browser::BlockReason;

// One row of the table below: the settings to build, the address to explain, and the reason and
// wording expected for it.
struct ReasonCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // characters GoogleTest accepts there, which leaves out spaces and hyphens.
    const char* name;
    std::int32_t mode;
    // True puts the banned list in force, despite how the name reads: in visual mode the same
    // banned host gives BannedSite with true and Unknown with false.
    bool disbanned;
    std::vector<const char*> banned;
    std::vector<const char*> allowed;
    const char* address;
    BlockReason reason;
    const char* text;
    // GoogleTest finds this by argument-dependent lookup; without it, a failure would print the
    // row as raw bytes.
    friend void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }
};

class BlockReasonTest : public ::testing::TestWithParam<ReasonCase> {};

// Every row fills a fresh document from the defaults, so entries from one row cannot reach
// another. The setters are asserted because a setting that failed to store would make the later
// comparison meaningless.
TEST_P(BlockReasonTest, TheSettingsSayWhyAsTheFilterDecides) {
    const ReasonCase& c = GetParam();
    config::ConfigDocument settings;
    ASSERT_TRUE(settings.LoadDefault());
    ASSERT_TRUE(settings.SetInt("Palisar/general/mode", c.mode));
    ASSERT_TRUE(settings.SetBool("Palisar/general/disbanned", c.disbanned));
    for (const char* name : c.banned) ASSERT_TRUE(settings.AddBanned(name));
    for (const char* name : c.allowed) ASSERT_TRUE(settings.AddAllowed(name));
    const BlockExplanation explained = browser::ExplainBlock(settings, c.address);
    EXPECT_EQ(explained.reason, c.reason);
    EXPECT_EQ(browser::BlockReasonText(explained), c.text);
}

// The mode picks which list counts. In visual mode it is the banned list, if switched on; with
// OnlyAllowedSites it is the allowed list alone, so a banned host that is not allowed yields
// NotAllowedSite, not BannedSite. Mode 2 consults neither and yields Unknown. The host is decoded
// before it is compared, so ads%2Eexample.net, where %2E is a dot, matches the entry
// ads.example.net. An ftp address gets no reason even when its host is banned.
INSTANTIATE_TEST_SUITE_P(
    Settings, BlockReasonTest,
    ::testing::Values(
        ReasonCase{"BannedHost",
                   config::VisualMode,
                   true,
                   {"ads.example.net"},
                   {},
                   "http://ads.example.net/banner?x=1",
                   BlockReason::BannedSite,
                   "ads.example.net is a banned site"},
        ReasonCase{"LetterCaseIgnoredAndTheAddressesSpellingShown",
                   config::VisualMode,
                   true,
                   {"Ads.Example.NET"},
                   {},
                   "https://ADS.example.net/",
                   BlockReason::BannedSite,
                   "ADS.example.net is a banned site"},
        ReasonCase{"EscapesDecoded",
                   config::VisualMode,
                   true,
                   {"ads.example.net"},
                   {},
                   "http://ads%2Eexample.net/",
                   BlockReason::BannedSite,
                   "ads.example.net is a banned site"},
        ReasonCase{"BannedListSwitchedOff",
                   config::VisualMode,
                   false,
                   {"ads.example.net"},
                   {},
                   "http://ads.example.net/",
                   BlockReason::Unknown,
                   "blocked by Palisar"},
        ReasonCase{"NotListed",
                   config::VisualMode,
                   true,
                   {"ads.example.net"},
                   {},
                   "http://www.example.com/",
                   BlockReason::Unknown,
                   "blocked by Palisar"},
        // Names match whole, as the filter's lists do: no parent domain covers a host.
        ReasonCase{"AParentDomainIsNotTheHost",
                   config::VisualMode,
                   true,
                   {"example.net"},
                   {},
                   "http://ads.example.net/",
                   BlockReason::Unknown,
                   "blocked by Palisar"},
        ReasonCase{"OutsideTheAllowedSites",
                   config::OnlyAllowedSites,
                   false,
                   {},
                   {"www.example.com"},
                   "http://other.example.org/",
                   BlockReason::NotAllowedSite,
                   "only allowed sites may be opened"},
        ReasonCase{"AnAllowedSiteIsNoReason",
                   config::OnlyAllowedSites,
                   false,
                   {},
                   {"www.example.com"},
                   "http://WWW.example.com/",
                   BlockReason::Unknown,
                   "blocked by Palisar"},
        ReasonCase{"OnlyAllowedSitesIgnoreTheBannedList",
                   config::OnlyAllowedSites,
                   true,
                   {"ads.example.net"},
                   {},
                   "http://ads.example.net/",
                   BlockReason::NotAllowedSite,
                   "only allowed sites may be opened"},
        ReasonCase{"AModeThatUsesNeitherList",
                   2,
                   true,
                   {"ads.example.net"},
                   {},
                   "http://ads.example.net/",
                   BlockReason::Unknown,
                   "blocked by Palisar"},
        ReasonCase{"NotAWebAddress",
                   config::VisualMode,
                   true,
                   {"ads.example.net"},
                   {},
                   "ftp://ads.example.net/",
                   BlockReason::Unknown,
                   "blocked by Palisar"}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ConfiguredBlockTest : public testsupport::SettingsFixture {};

// The steps run in order through three states: no stored location, a location with good settings,
// and one with a file that cannot be parsed.
TEST_F(ConfiguredBlockTest, TheConfiguredSettingsAreReadAndNoneMeansNoReason) {
    const char* address = "http://ads.example.net/";
    // Has to come before the first StoreLocation, while no settings file is configured.
    EXPECT_EQ(browser::ExplainConfiguredBlock(address).reason, BlockReason::Unknown)
        << "nothing configured";
    // Neither the mode nor the banned switch is set here, so the BannedSite result below also
    // relies on the defaults leaving the banned list in force.
    config::ConfigDocument settings;
    ASSERT_TRUE(settings.LoadDefault());
    ASSERT_TRUE(settings.AddBanned("ads.example.net"));
    const std::string path = File("Palisar.xml").string();
    ASSERT_TRUE(settings.Save(path));
    StoreLocation(path);
    EXPECT_EQ(browser::ExplainConfiguredBlock(address).reason, BlockReason::BannedSite);
    // The root element is never closed, so this is not well-formed XML. The stored location now
    // points to this file instead of the good one.
    StoreLocation(WriteFile("broken.xml", "<Palisar>"));
    const BlockExplanation broken = browser::ExplainConfiguredBlock(address);
    EXPECT_EQ(broken.reason, BlockReason::Unknown);
    // The host comes from the address, not the settings, so it is filled in even when no reason
    // can be found.
    EXPECT_EQ(broken.host, "ads.example.net");
}

TEST(BlockPageTest, ThePageNamesTheAddressAsTextAndAsksForNothing) {
    BlockExplanation banned{BlockReason::BannedSite, "ads.example.net"};
    // The address holds the characters that matter in HTML: angle brackets, an ampersand and
    // single quotes. Put into the page unescaped, its script element would become live markup.
    const std::string page = browser::BlockPageHtml(
        "http://ads.example.net/<script>alert(1)</script>?a=1&b='2'", banned);
    EXPECT_NE(page.find("<title>Blocked by Palisar</title>"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"address\">http://ads.example.net/&lt;script&gt;alert(1)&lt;/"
                        "script&gt;?a=1&amp;b=&#39;2&#39;</p>"),
              std::string::npos)
        << page;
    // The reason's text follows a colon and gets a full stop; the plain page below has neither a
    // colon nor a second "blocked by Palisar".
    EXPECT_NE(page.find("<p id=\"reason\">This address was blocked by Palisar: ads.example.net "
                        "is a banned site.</p>"),
              std::string::npos);
    // This content security policy makes the browser refuse loads of any kind that the policy does
    // not allow separately.
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    // The search covers the whole page, the printed address included, so the sample address must
    // not contain any of these strings itself.
    for (const char* fetching : {"src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;

    // A default-built explanation stands for a block without a known reason.
    const std::string plain = browser::BlockPageHtml("http://x.example/", BlockExplanation{});
    EXPECT_NE(plain.find("<p id=\"reason\">This address was blocked by Palisar.</p>"),
              std::string::npos);
}

// The samples are addresses that careless quoting would damage. The second has an address= key and
// a fragment of its own. In the third, %26 decoded once too often would turn x=%26 into x=&, a
// different query.
TEST(BlockPageTest, TheBlockPagesUrlCarriesTheRefusedAddressWhole) {
    for (const char* address :
         {"http://ads.example.net/", "http://a.example/p?q=1&address=x#frag",
          "https://h.example/%41%2F%25?x=%26", "http://xn--caf-dma.example/caf%C3%A9"}) {
        const QUrl refused(QString::fromLatin1(address));
        const QUrl page = browser::BlockPageUrl(refused);
        EXPECT_EQ(page.scheme(), browser::kBlockScheme);
        // An unescaped # would end the carried address early and make frag the fragment of the
        // block page.
        EXPECT_TRUE(page.fragment().isEmpty()) << "the address's fragment stays inside it";
        EXPECT_EQ(browser::RefusedAddressOf(page), refused) << address;
        // Repeats the round trip through text, since toString by default may decode some escapes
        // for display, and the address has to survive that too.
        EXPECT_EQ(browser::RefusedAddressOf(QUrl(page.toString())), refused) << address;
    }
    // An address= query alone is not enough: under another scheme the answer is an empty URL.
    EXPECT_TRUE(browser::RefusedAddressOf(QUrl("http://ads.example.net/?address=x")).isEmpty());
    // A block page URL without an address in its query also gives an empty URL.
    EXPECT_TRUE(browser::RefusedAddressOf(QUrl("palisar-blocked:page?other=1")).isEmpty());
}

}  // namespace
