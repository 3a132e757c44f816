/*
 * Exercises the edits ConfigDocument makes to its allowed and banned site lists: adding a name,
 * splitting a text into names, removing, renaming and inserting at given positions. Each test
 * starts with a document holding the defaults, edits it through the document's methods and then
 * reads the list back from the element tree as child names in document order. Return values and
 * list contents are checked separately, because an edit can succeed without changing anything, or
 * fail after part of its work. Two parameterized suites run tables of texts and placements through
 * the same fixture.
 */
#include "testsupport/SettingsFixture.h"

#include "config/ConfigDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using config::ConfigDocument;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Reads the lists straight from the element tree, not through the edit methods, so an edit that
// reports success but stores nothing still shows up.
class SiteListTest : public testsupport::SettingsFixture {
protected:
    // GoogleTest calls only this override, so the base fixture has to be set up by hand, and
    // first. A fatal failure here keeps the test body from running, so no test works on a document
    // without its defaults.
    void SetUp() override {
        testsupport::SettingsFixture::SetUp();
        ASSERT_TRUE(doc.LoadDefault());
    }
    // Collects the names of the direct children only, in document order and with duplicates kept.
    // A site is stored as an element whose name is the site's name, so an entry's own children are
    // not listed.
    std::vector<std::string> Names(const char* listPath) const {
        std::vector<std::string> names;
        const auto list = doc.Document().SelectSingleNode(listPath);
        for (auto child = list.FirstChild(); child; child = child.NextSibling()) {
            names.emplace_back(child.Name());
        }
        return names;
    }
    std::vector<std::string> Allowed() const { return Names(config::kAllowedListPath); }
    std::vector<std::string> Banned() const { return Names(config::kBannedListPath); }

    ConfigDocument doc;
};

// Adding a name that is already there returns true but stores nothing. Names differing only in
// letter case are two entries, and the two lists do not see each other's names.
TEST_F(SiteListTest, AddKeepsExactCaseAndNeverDuplicates) {
    EXPECT_TRUE(doc.AddAllowed("www.example.com"));
    EXPECT_TRUE(doc.AddAllowed("www.example.com"));
    EXPECT_TRUE(doc.AddAllowed("WWW.Example.com"));
    EXPECT_TRUE(doc.AddBanned("www.example.com"));
    EXPECT_THAT(Allowed(), ElementsAre("www.example.com", "WWW.Example.com"));
    EXPECT_THAT(Banned(), ElementsAre("www.example.com"));
    EXPECT_EQ(doc.Modified(), 1) << "unchanged by site edits";
}

// An entry is an element, so its name has to be an XML name: a leading digit, a space, a slash or
// an empty text rules it out, and both lists refuse it without a change.
TEST_F(SiteListTest, NamesThatAreNotElementNamesCannotBeStored) {
    for (const char* name : {"1.2.3.4", "9gag.com", "two words", "", "http://x.com/"}) {
        EXPECT_FALSE(doc.AddAllowed(name)) << name;
        EXPECT_FALSE(doc.AddBanned(name)) << name;
    }
    EXPECT_TRUE(Allowed().empty());
    EXPECT_TRUE(Banned().empty());
}

// An edit needs its list element to exist; it does not create one. Valid names are used here, so
// the missing list is the only reason to fail.
TEST_F(SiteListTest, MissingListFailsEveryEdit) {
    ConfigDocument broken;  // never loaded: no lists at all
    EXPECT_FALSE(broken.AddAllowed("a.com"));
    EXPECT_FALSE(broken.AddSites(config::kBannedListPath, "a.com"));
    EXPECT_FALSE(broken.RemoveBanned("a.com"));
    EXPECT_FALSE(broken.RenameSite("Palisar/sites/Allowed/a.com", "b.com"));
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> added;
    // GoogleTest finds this by argument-dependent lookup and prints the case's short name in a
    // failure instead of the bytes of the struct.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class AddSitesTest : public SiteListTest, public ::testing::WithParamInterface<SplitCase> {};

// The list starts with kept.com, so each case also shows that new names go behind existing ones.
// The call has to return true in every case, even when pieces are skipped or the text is empty.
TEST_P(AddSitesTest, SplitsAtCarriageReturnRuns) {
    const auto& c = GetParam();
    ASSERT_TRUE(doc.AddBanned("kept.com"));
    EXPECT_TRUE(doc.AddSites(config::kBannedListPath, c.text));
    std::vector<std::string> expected{"kept.com"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_THAT(Banned(), ElementsAreArray(expected));
}

// In "a\r\n\r\nb\r\n" the line feeds that follow a CR are dropped with it, leaving a and b. In
// DuplicatesAndExisting, kept.com is already stored and the second x.com repeats the first, but
// X.com differs in case, so two names are added. The case names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddSitesTest,
    ::testing::Values(
        SplitCase{"CrLfRuns", "a\r\n\r\nb\r\n", {"a", "b"}},
        SplitCase{"SingleName", "alpha.com", {"alpha.com"}},
        SplitCase{"BareCr", "a\rb\r\rc", {"a", "b", "c"}},
        SplitCase{
            "DuplicatesAndExisting", "kept.com\r\nx.com\r\nx.com\r\nX.com", {"x.com", "X.com"}},
        SplitCase{"InvalidSkipped", "1bad\r\ngood.org\r\ntwo words\r\n\r\n", {"good.org"}},
        // Only CR separates; a lone LF stays inside the piece, which is then no name.
        SplitCase{"LoneLfIsNoSeparator", "a\nb\r\nc", {"c"}},
        SplitCase{"LeadingLfAfterCr", "a\r\n\nb", {"a", "b"}}, SplitCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// False means that the list was not found. Pieces that are no names, such as 1 and 2, are skipped
// and the call still succeeds, so a caller cannot tell from the result whether anything was
// stored.
TEST_F(SiteListTest, AddSitesFailsOnlyForAMissingList) {
    EXPECT_FALSE(doc.AddSites("Palisar/sites/Other", "a.com"));
    EXPECT_TRUE(doc.AddSites(config::kAllowedListPath, "1\r\n2\r\n"));
    EXPECT_TRUE(Allowed().empty());
}

TEST_F(SiteListTest, RemoveTakesOnlyTheFirstMatchingEntry) {
    // Duplicates exist only in documents written elsewhere.
    const std::string path = WriteFile(
        "dups.xml",
        "<Palisar><general><mode>0</mode><banners>1</banners><popup>1</popup><password/>"
        "<disbanned>1</disbanned></general><sites><Allowed/><Banned><a.com/><b.com/><a.com/>"
        "</Banned></sites><schedule><ie><mode>0</mode><interval><from><Hour>0</Hour><Min>0</Min>"
        "</from><to><Hour>0</Hour><Min>0</Min></to></interval></ie><self><interval><from>"
        "<Hour>0</Hour><Min>0</Min></from><to><Hour>0</Hour><Min>0</Min></to></interval>"
        "<mode>0</mode></self></schedule></Palisar>");
    ASSERT_TRUE(doc.Load(path));
    // Each call takes one entry: a, b, a becomes b, a and after the second successful call just b,
    // so a third call for a.com finds nothing.
    EXPECT_TRUE(doc.RemoveBanned("a.com"));
    EXPECT_THAT(Banned(), ElementsAre("b.com", "a.com"));
    EXPECT_FALSE(doc.RemoveBanned("A.COM")) << "letter case counts";
    EXPECT_FALSE(doc.RemoveAllowed("a.com")) << "the other list";
    EXPECT_TRUE(doc.RemoveBanned("a.com"));
    EXPECT_FALSE(doc.RemoveBanned("a.com"));
    EXPECT_THAT(Banned(), ElementsAre("b.com"));
}

TEST_F(SiteListTest, OnlyDirectChildrenOfAListAreEntries) {
    // a.com holds an element of its own; "a.com/x" is a path to it, not a site name.
    const std::string path = WriteFile(
        "nested.xml",
        "<Palisar><general><mode>0</mode><banners>1</banners><popup>1</popup><password/>"
        "<disbanned>1</disbanned></general><sites><Allowed/><Banned><a.com><x/></a.com>"
        "</Banned></sites><schedule><ie><mode>0</mode><interval><from><Hour>0</Hour><Min>0</Min>"
        "</from><to><Hour>0</Hour><Min>0</Min></to></interval></ie><self><interval><from>"
        "<Hour>0</Hour><Min>0</Min></from><to><Hour>0</Hour><Min>0</Min></to></interval>"
        "<mode>0</mode></self></schedule></Palisar>");
    ASSERT_TRUE(doc.Load(path));
    EXPECT_FALSE(doc.RemoveBanned("a.com/x"));
    EXPECT_FALSE(doc.AddBanned("a.com/x")) << "not an entry, and no name it could store";
    // The inner element is still reachable by path, so the refusals above come from the rule on
    // entries and not from a missing node.
    EXPECT_TRUE(doc.Document().SelectSingleNode("Palisar/sites/Banned/a.com/x"));
    EXPECT_THAT(Banned(), ElementsAre("a.com"));
    EXPECT_TRUE(doc.RemoveBanned("a.com"));
    EXPECT_TRUE(Banned().empty());
}

TEST_F(SiteListTest, RenameKeepsPositionAndFailsWithoutChange) {
    for (const char* name : {"a.com", "b.com", "c.com"}) ASSERT_TRUE(doc.AddAllowed(name));
    EXPECT_TRUE(doc.RenameSite("Palisar/sites/Allowed/b.com", "bee.org"));
    EXPECT_THAT(Allowed(), ElementsAre("a.com", "bee.org", "c.com"));
    EXPECT_FALSE(doc.RenameSite("Palisar/sites/Allowed/none.com", "x.com"));
    EXPECT_FALSE(doc.RenameSite("Palisar/sites/Allowed/a.com", "9nine"));
    // The root exists and Root is a valid element name, so this fails only because the path does
    // not lead to a list entry.
    EXPECT_FALSE(doc.RenameSite("Palisar", "Root"));
    EXPECT_THAT(Allowed(), ElementsAre("a.com", "bee.org", "c.com"));
    // No duplicate check here: the list view refuses existing names before it renames.
    EXPECT_TRUE(doc.RenameSite("Palisar/sites/Allowed/c.com", "a.com"));
    EXPECT_THAT(Allowed(), ElementsAre("a.com", "bee.org", "a.com"));
    // With a.com at both ends, the first one goes and the renamed last one stays.
    EXPECT_TRUE(doc.RemoveAllowed("a.com"));
    EXPECT_THAT(Allowed(), ElementsAre("bee.org", "a.com"));
}

// Renaming s50.com to s10.com leaves two entries of that name, at positions 10 and 50. Removal
// takes the one at 10 and the rest move up by one, so s11.com is now at 10 and the renamed entry
// at 49. The last add finds that entry, so the count stays at 99.
TEST_F(SiteListTest, EditsAfterRenameFindTheRightEntries) {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(doc.AddBanned("s" + std::to_string(i) + ".com"));
    ASSERT_TRUE(doc.RenameSite("Palisar/sites/Banned/s50.com", "s10.com"));
    EXPECT_TRUE(doc.RemoveBanned("s10.com"));
    auto names = Banned();
    ASSERT_EQ(names.size(), 99u);
    EXPECT_EQ(names[10], "s11.com") << "the first s10.com in document order went";
    EXPECT_EQ(names[49], "s10.com") << "the renamed entry kept its place";
    EXPECT_TRUE(doc.AddBanned("s10.com")) << "exists already";
    EXPECT_EQ(Banned().size(), 99u);
}

struct InsertCase {
    const char* name;
    std::vector<std::string> before;  // the list as it is
    // Position and name, applied in this order; a position counts the names placed before it.
    std::vector<std::pair<std::size_t, std::string>> placed;
    std::vector<std::string> after;
};
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertSitesTest : public SiteListTest, public ::testing::WithParamInterface<InsertCase> {};

// Removing every expected name afterwards tests the lookup as well as the order: a lookup left
// stale by an insertion would miss an entry.
TEST_P(InsertSitesTest, EachNameTakesItsPlaceAndTheOthersKeepTheirOrder) {
    const InsertCase& c = GetParam();
    for (const std::string& name : c.before) ASSERT_TRUE(doc.AddAllowed(name));
    std::vector<ConfigDocument::SitePlacement> sites;
    for (const auto& [position, name] : c.placed) sites.push_back({position, name});
    EXPECT_TRUE(doc.InsertSites(config::kAllowedListPath, sites));
    EXPECT_EQ(Allowed(), c.after);
    // The list's index follows the moves: every entry is found, the first of a name first.
    for (const std::string& name : c.after) EXPECT_TRUE(doc.RemoveAllowed(name)) << name;
    EXPECT_TRUE(Allowed().empty());
}

// In front_middle_end the list b, d becomes a, b, d, then a, b, c, d, then a, b, c, d, e. Position
// 7 in a list of one entry appends. Unlike AddAllowed, InsertSites accepts a name that is already
// there, as a_name_twice shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertSitesTest,
    ::testing::Values(
        InsertCase{"into_empty", {}, {{0, "a.com"}, {1, "b.com"}}, {"a.com", "b.com"}},
        InsertCase{"front_middle_end",
                   {"b.com", "d.com"},
                   {{0, "a.com"}, {2, "c.com"}, {4, "e.com"}},
                   {"a.com", "b.com", "c.com", "d.com", "e.com"}},
        InsertCase{"past_the_end_appends", {"a.com"}, {{7, "z.com"}}, {"a.com", "z.com"}},
        InsertCase{"a_name_twice", {"a.com"}, {{0, "a.com"}}, {"a.com", "a.com"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteListTest, InsertSitesKeepsTheEntriesItMovesAndStopsAtARefusedName) {
    // Many entries, so the list is indexed before the insertion.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(doc.AddAllowed("s" + std::to_string(i) + ".com"));
    ASSERT_TRUE(doc.RemoveAllowed("s5.com"));
    // The first placement puts s5.com back where it was; the second is refused because a name
    // cannot start with a digit. The call returns false, yet the first insertion stays, so the
    // list is whole again with 100 entries. A caller must not read false as "nothing changed".
    const std::vector<ConfigDocument::SitePlacement> sites = {{5, "s5.com"}, {6, "9bad"}};
    EXPECT_FALSE(doc.InsertSites(config::kAllowedListPath, sites));
    const std::vector<std::string> names = Allowed();
    ASSERT_EQ(names.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(names[i], "s" + std::to_string(i) + ".com");
    EXPECT_TRUE(doc.RemoveAllowed("s99.com")) << "the index found a moved entry";
    // Never loaded, so there is no list to insert into.
    ConfigDocument broken;
    EXPECT_FALSE(broken.InsertSites(config::kAllowedListPath, sites));
}

}  // namespace
