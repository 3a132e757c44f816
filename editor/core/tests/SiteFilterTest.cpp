// The filter over the shown list: what a text matches, how the list's changes reach the
// shown rows, and the counts.
#include <ostream>

#include "CoreFixture.h"
#include "platform/TextCase.h"
#include "platform/WinUser.h"

namespace quillet::core::tests {
namespace {

using ::testing::ElementsAre;

// site is in any letter case and so is text; the test does the upper-casing that the function
// expects.
struct MatchCase {
    const char* name;
    const char* site;
    const char* text;
    bool matches;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, ANameMatchesWhenItContainsTheTextInAnyLetterCase) {
    const MatchCase& c = GetParam();
    // The text has to be upper case already, while the name is passed as it is. The caller can so
    // convert the text once and use it for every row.
    EXPECT_EQ(ContainsNoCase(c.site, platform::UpperCase(c.text)), c.matches);
}

// In first_letter_repeated the try at position 0 fails on the second letter, and the search has to
// begin again at position 1, not after the letters already compared. The empty text matches any
// name. The literal in non_ascii_name is split because the e after \x9F would otherwise be read as
// another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchTest,
    ::testing::Values(MatchCase{"inside", "ads.example.net", "example", true},
                      MatchCase{"other_case", "Ads.Example.NET", "eXample.n", true},
                      MatchCase{"at_the_start_and_end", "abc", "abc", true},
                      MatchCase{"longer_than_the_name", "ab", "abc", false},
                      MatchCase{"missing", "ads.example.net", "exampel", false},
                      MatchCase{"empty_text", "a", "", true},
                      MatchCase{"first_letter_repeated", "aab.example", "ab", true},
                      // Non-ASCII letters follow the system's case rule.
                      MatchCase{"non_ascii_name",
                                "stra\xC3\x9F"
                                "e.\xC3\xA4rzte.example",
                                "\xC3\x84RZTE", true},
                      MatchCase{"non_ascii_text_in_ascii_name", "example", "\xC3\xA9", false},
                      MatchCase{"digits_and_marks", "a-1_b.example", "-1_", true}),
    [](const auto& info) { return std::string(info.param.name); });

class SiteFilterTest : public CoreFixture {
protected:
    // Goes through ToRow, since a position among the shown rows is not the row number in the list.
    std::vector<std::string> Shown(const SiteFilter& filter) const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < filter.Count(); ++i)
            names.push_back(filter.Rows().Name(filter.ToRow(i)));
        return names;
    }
    RecordingView view_;
};

TEST_F(SiteFilterTest, TypingNarrowsTheShownRowsAndEmptyingTheTextShowsThemAll) {
    StartWith({"shop.example", "ads.example", "Ads.Other", "news.example"});
    SiteListEditor& list = Show(SiteList::Allowed);  // news Ads.Other ads shop
    SiteFilter filter(list);
    filter.SetObserver(&view_);
    EXPECT_EQ(filter.Count(), 4u);
    filter.SetText("ad");
    EXPECT_THAT(Shown(filter), ElementsAre("Ads.Other", "ads.example"));
    // Differs from the text before it only by letter case and one more letter, so it can match
    // nothing that "ad" did not.
    filter.SetText("aDs");  // narrower: looks at the shown rows only
    EXPECT_THAT(Shown(filter), ElementsAre("Ads.Other", "ads.example"));
    filter.SetText("ads.e");
    EXPECT_THAT(Shown(filter), ElementsAre("ads.example"));
    // The way back from row to position: ads.example is row 2 of the list but the only one shown,
    // so its position is 0. Row 0 is hidden and has none.
    EXPECT_EQ(filter.FromRow(2), std::optional<std::size_t>(0));
    EXPECT_EQ(filter.FromRow(0), std::nullopt);
    // This text does not extend the previous one, so hidden rows can match again and the whole
    // list has to be looked at. Searching the one shown row would miss the other three.
    filter.SetText("s");  // wider
    EXPECT_THAT(Shown(filter),
                ElementsAre("news.example", "Ads.Other", "ads.example", "shop.example"));
    filter.SetText("");
    EXPECT_FALSE(filter.IsActive());
    EXPECT_EQ(filter.Count(), 4u);
    // One reset for each of the five texts, even for "aDs", which leaves the same rows shown.
    EXPECT_THAT(view_.changes, ElementsAre("reset", "reset", "reset", "reset", "reset"));
    EXPECT_EQ(view_.unpaired, 0);
}

TEST_F(SiteFilterTest, RowsThatComeWhileFilteredAreShownAndRemovalsAndSortsFollow) {
    StartWith({"a.example", "b.other", "c.example", "d.other"});
    SiteListEditor& list = Show(SiteList::Allowed);  // d.other c.example b.other a.example
    SiteFilter filter(list);
    filter.SetObserver(&view_);
    filter.SetText("example");
    ASSERT_THAT(Shown(filter), ElementsAre("c.example", "a.example"));
    // Drops the reset from SetText, so the list checked at the end holds only what the list's own
    // changes caused.
    view_.changes.clear();
    // A new site that does not match stays in sight.
    ASSERT_TRUE(list.AddSite("zz.other"));
    EXPECT_THAT(Shown(filter), ElementsAre("c.example", "a.example", "zz.other"));
    // A removal of shown and hidden rows tells the shown ones, in shown numbers.
    Answer(IDYES);
    // These are row numbers of the list, not shown positions. The view hears only of c.example, as
    // "removed 0"; the hidden d.other goes without a notice.
    const std::vector<std::size_t> rows = {0, 1};  // d.other (hidden), c.example (shown 0)
    list.DeleteSites(rows);
    EXPECT_THAT(Shown(filter), ElementsAre("a.example", "zz.other"));
    // A sort keeps the same rows shown, in the new order.
    list.ClickHeader();
    list.ClickHeader();  // descending: zz.other b.other a.example
    EXPECT_THAT(Shown(filter), ElementsAre("zz.other", "a.example"));
    // A renamed row stays; an undone deletion comes back in sight.
    list.Rename(list.Find("a.example"), std::string_view("renamed.other"));
    EXPECT_THAT(Shown(filter), ElementsAre("zz.other", "renamed.other"));
    core_->Session().Undo();  // the rename
    core_->Session().Undo();  // the second sort
    core_->Session().Undo();  // the first sort
    // Both deleted rows come back in sight, even d.other, which was hidden when it was deleted.
    // The view therefore gets "inserted 0+2", not one row. b.other was not deleted and stays
    // hidden.
    core_->Session().Undo();  // the deletion
    EXPECT_THAT(Shown(filter), ElementsAre("d.other", "c.example", "a.example", "zz.other"));
    // A first number is a shown position: zz.other is row 4 of the list but arrives as "inserted
    // 2+1". A click tells the header before the sort, and its undo tells them the other way round.
    EXPECT_THAT(view_.changes, ElementsAre("inserted 2+1", "removed 0", "header", "sorted",
                                           "header", "sorted", "row 1", "row 1", "sorted", "header",
                                           "sorted", "header", "inserted 0+2"));
    EXPECT_EQ(view_.unpaired, 0);
}

// filtered is given separately because the counts cannot tell: a filter that matches every row has
// shown equal to total.
struct CountsCase {
    const char* name;
    std::size_t shown;
    std::size_t total;
    bool filtered;
    const char* text;
};
void PrintTo(const CountsCase& c, std::ostream* os) { *os << c.name; }

class CountsTest : public ::testing::TestWithParam<CountsCase> {};

TEST_P(CountsTest, TheDefaultPaneCountsTheShownList) {
    const CountsCase& c = GetParam();
    EXPECT_EQ(SiteCountsText(c.shown, c.total, c.filtered), c.text);
}

// The form with "of" depends on the flag alone. Thousands are grouped from four digits up, so 999
// stays plain. The singular is for exactly 1, while 0 takes the plural.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountsTest,
    ::testing::Values(CountsCase{"grouped", 12345, 12345, false, "12,345 sites"},
                      CountsCase{"filtered", 120, 12345, true, "120 of 12,345 sites"},
                      CountsCase{"none", 0, 0, false, "0 sites"},
                      CountsCase{"one", 1, 1, false, "1 site"},
                      CountsCase{"a_million", 0, 1000000, true, "0 of 1,000,000 sites"},
                      CountsCase{"three_digits", 999, 999, false, "999 sites"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::core::tests
