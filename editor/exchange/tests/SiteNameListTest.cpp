/*
 * Checks a list of names that is searched without regard to letter case while each name keeps its
 * spelling and its place. Short fixed lists first pin down single rules: lookup, renaming, free
 * names, pasting, importing, editing and sorting. A long random run then applies the same edits to
 * the list and to a plain vector used as a model, and compares the two after every step. In that
 * run the expected positions come from a linear scan with platform::EqualNoCase, so lookups are
 * judged by a method that keeps no index of its own.
 */
#include "exchange/SiteNameList.h"

#include "platform/TextCase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace quillet::exchange {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
constexpr std::size_t npos = SiteNameList::npos;

SiteNameList Of(std::vector<std::string> names) { return SiteNameList(std::move(names)); }

TEST(SiteNameListTest, FindsTheFirstItemInViewOrderIgnoringCase) {
    const SiteNameList list = Of({"b.example", "A.example", "c.example", "a.EXAMPLE", "a.example"});
    EXPECT_EQ(list.Find("a.example"), 1u);
    EXPECT_EQ(list.Find("A.EXAMPLE"), 1u);
    EXPECT_EQ(list.Find("b.example"), 0u);
    EXPECT_EQ(list.Find("d.example"), npos);
    EXPECT_EQ(list.Find(""), npos);
    EXPECT_EQ(list.Find("a.exampl"), npos) << "whole texts only";
    // The search begins behind the given position, so passing each hit back in walks through all
    // matches: 1, 3, 4, then npos.
    EXPECT_EQ(list.FindAfter("a.example", 1), 3u);
    EXPECT_EQ(list.FindAfter("a.example", 3), 4u);
    EXPECT_EQ(list.FindAfter("a.example", 4), npos);
    // The item at the given position need not match the text itself: position 0 holds "b.example".
    EXPECT_EQ(list.FindAfter("a.example", 0), 1u);
    EXPECT_EQ(list.FindAfter("c.example", 2), npos);
}

TEST(SiteNameListTest, NonAsciiAndLongNamesMatchInEveryCase) {
    const std::string longLower = std::string(300, 'x') + ".example";
    const SiteNameList list = Of({"straße.example", "ÄRGER.example", longLower});
    EXPECT_EQ(list.Find("STRASSE.example"), npos) << "simple case mapping: ß has no capital";
    // The ß is the same character on both sides and only the letters around it change case, so
    // this matches where "SS" does not.
    EXPECT_EQ(list.Find("STRAßE.EXAMPLE"), 0u);
    EXPECT_EQ(list.Find("ärger.EXAMPLE"), 1u);
    EXPECT_EQ(list.Find(platform::UpperCase(longLower)), 2u);
    // Invalid UTF-8 bytes stand for themselves.
    const SiteNameList raw = Of({std::string("a\xff", 2)});
    EXPECT_EQ(raw.Find(std::string("A\xff", 2)), 0u);
    // Two different invalid bytes must stay different; folding both to one replacement character
    // would make this a false match.
    EXPECT_EQ(raw.Find(std::string("A\xfe", 2)), npos);
}

// One rename: the item at index edited is about to get the text, and other is the index of a
// different item already holding it in any case, or npos.
struct RenameCase {
    const char* name;
    std::vector<std::string> items;
    std::size_t edited;
    std::string text;
    std::size_t other;  // what the rename rule finds
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
    // messages.
    friend void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }
};

class RenameRuleTest : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenameRuleTest, FindsAnotherItemWithTheText) {
    const RenameCase& c = GetParam();
    // The edited item is left out of the search, so changing only the letter case of a name is no
    // clash. With {"x", "a", "X"} and text "x", editing 2 finds 0, and editing 0 finds 2.
    EXPECT_EQ(Of(c.items).FindOther(c.text, c.edited), c.other);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameRuleTest,
    ::testing::Values(RenameCase{"no match", {"a", "b"}, 0, "c", npos},
                      RenameCase{"only the edited item, other case", {"a", "b"}, 0, "A", npos},
                      RenameCase{"another item, other case", {"a", "b"}, 0, "B", 1},
                      RenameCase{"match before the edited item", {"x", "a", "X"}, 2, "x", 0},
                      RenameCase{"edited first, match after it", {"x", "a", "X"}, 0, "x", 2},
                      RenameCase{"edited last of two", {"x", "X"}, 1, "x", 0}),
    [](const auto& info) {
        // Test names may not hold spaces or punctuation, so each such character becomes an
        // underscore. The results must also stay distinct, because GoogleTest rejects duplicate
        // names within a suite.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SiteNameListTest, FreeNameTakesTheFirstFreeNumber) {
    SiteNameList list;
    EXPECT_EQ(list.FreeName("new.example"), "new.example");
    // FreeName only proposes a name; the list changes when the result is appended.
    list.Append(list.FreeName("new.example"));
    EXPECT_EQ(list.FreeName("New.Example"), "New.Example1") << "in the letter case given";
    list.Append(list.FreeName("new.example"));
    list.Append(list.FreeName("new.example"));
    EXPECT_THAT(list.Names(), ElementsAre("new.example", "new.example1", "new.example2"));
    // Removes "new.example1" while "new.example2" stays, so the next number must come from the
    // first gap, not from the highest number plus one, which would give 3.
    list.Erase(1);
    EXPECT_EQ(list.FreeName("new.example"), "new.example1") << "a freed number is reused";
    // The name is plain text: "%d" or digits in it are never interpreted.
    list.Append("a%d");
    EXPECT_EQ(list.FreeName("A%D"), "A%D1");
}

TEST(SiteNameListTest, AppendAbsentIsThePasteRule) {
    // Copy in one list, paste in the other: names the view shows in any case are skipped,
    // and so is the second of two pasted names that differ only in case.
    SiteNameList banned = Of({"ads.example", "Tracker.example"});
    const std::vector<std::string_view> pasted = {"ADS.example", "new.example", "tracker.EXAMPLE",
                                                  "NEW.example", "other.example"};
    // "NEW.example" is missing from the list itself but is dropped because "new.example" comes
    // earlier among the pasted names.
    EXPECT_THAT(banned.Absent(pasted), ElementsAre("new.example", "other.example"));
    EXPECT_EQ(banned.Size(), 2u) << "Absent changes nothing";
    EXPECT_EQ(banned.AppendAbsent(pasted), 2u);
    EXPECT_THAT(banned.Names(),
                ElementsAre("ads.example", "Tracker.example", "new.example", "other.example"));
    // Appended names must be findable at once, at their position behind the old items.
    EXPECT_EQ(banned.Find("new.EXAMPLE"), 2u);
}

// Add returns true when the name is new and false when it is already held in any letter case; a
// refused name leaves the earlier spelling in place.
TEST(SiteNameListTest, ImportNameListKeepsTheCaseMetFirst) {
    ImportNameList names;
    EXPECT_TRUE(names.Add("Www.Example.com"));
    EXPECT_FALSE(names.Add("www.example.com"));
    EXPECT_TRUE(names.Add("other.example"));
    EXPECT_FALSE(names.Add("WWW.EXAMPLE.COM"));
    EXPECT_THAT(names.Names(), ElementsAre("Www.Example.com", "other.example"));
}

TEST(SiteNameListTest, EditsKeepTheIndexTrue) {
    SiteNameList list = Of({"c", "a", "B", "b", "d"});
    // The positions refer to the list before anything is removed and may come in any order. The
    // repeated 0 counts once and 99, past the end, is ignored, so just "c" and "d" go.
    list.Erase(std::vector<std::size_t>{4, 0, 0, 99});
    EXPECT_THAT(list.Names(), ElementsAre("a", "B", "b"));
    EXPECT_EQ(list.Find("D"), npos);
    EXPECT_EQ(list.Find("b"), 1u);
    // Inserting at the front moves every later item up by one, so "B" goes from 1 to 2.
    list.Insert(0, "z");
    EXPECT_EQ(list.Find("B"), 2u);
    EXPECT_EQ(list.Find("Z"), 0u);
    list.Rename(2, "y");
    EXPECT_EQ(list.Find("b"), 3u) << "the other b is now the first";
    EXPECT_EQ(list.Find("Y"), 2u);
    list.Sort(SortOrder::Descending);
    EXPECT_THAT(list.Names(), ElementsAre("z", "y", "b", "a"));
    EXPECT_EQ(list.Find("a"), 3u);
    list.Clear();
    EXPECT_EQ(list.Find("a"), npos);
    // Append returns the position of the new item, 0 in a list just cleared.
    EXPECT_EQ(list.Append("a"), 0u);
    EXPECT_EQ(list.Find("A"), 0u);
}

TEST(SiteNameListTest, SortIsStableForNamesEqualIgnoringCase) {
    SiteNameList list = Of({"b", "A", "c", "a", "B"});
    // Where each sorted item came from, so a model can carry its rows' state along.
    EXPECT_THAT(list.Sort(SortOrder::Ascending), ElementsAre(1u, 3u, 0u, 4u, 2u));
    // Element k of the returned order is the old position of the item now at k: "A" came from 1
    // and "a" from 3, and they keep that order.
    EXPECT_THAT(list.Names(), ElementsAre("A", "a", "b", "B", "c"));
    EXPECT_EQ(list.Find("a"), 0u);
    EXPECT_EQ(list.FindAfter("a", 0), 1u);
    // Descending order is not the ascending result reversed: "b" stays before "B" and "A" before
    // "a", where a plain reversal would swap each pair.
    list.Sort(SortOrder::Descending);
    EXPECT_THAT(list.Names(), ElementsAre("c", "b", "B", "A", "a"));
}

// The index against the list view's own way: a scan of the items with the comparison.
std::size_t ScanFind(const std::vector<std::string>& items, std::string_view text,
                     std::size_t from) {
    // A start at or past the end yields npos, which the random run needs when it searches behind
    // the last item.
    for (std::size_t i = from; i < items.size(); ++i)
        if (platform::EqualNoCase(items[i], text)) return i;
    return npos;
}

TEST(SiteNameListTest, AgreesWithAScanThroughRandomEdits) {
    // The fixed seed repeats the same edits on each run with the same standard library, so a
    // reported step number can be reached again.
    std::mt19937 random(20240611);
    // Few distinct letters, so case variants and repeats are common.
    const std::vector<std::string> alphabet = {"a", "A", "b", "B", "é", "É", "-"};
    auto randomName = [&] {
        std::string name;
        const int length = 1 + static_cast<int>(random() % 3);
        // Whole strings are picked, not bytes, so the two-byte é and É are never cut apart.
        for (int i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
        return name;
    };
    SiteNameList list;
    std::vector<std::string> model;
    for (int step = 0; step < 3000; ++step) {
        // Draws 0 to 3 append, which lets the list grow. A draw whose extra condition fails edits
        // nothing, but the checks at the end of the step still run.
        const unsigned op = random() % 10;
        if (op < 4) {
            const std::string name = randomName();
            list.Append(name);
            model.push_back(name);
        } else if (op == 4 && !model.empty()) {
            // The extra one allows the position just behind the last item, where an insert acts as
            // an append.
            const std::size_t at = random() % (model.size() + 1);
            const std::string name = randomName();
            list.Insert(at, name);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), name);
        } else if (op == 5 && !model.empty()) {
            std::vector<std::size_t> doomed;
            doomed.reserve(3);
            for (int k = 0; k < 3; ++k) doomed.push_back(random() % model.size());
            // The list gets the picks as drawn, unsorted and perhaps repeated, and has to cope
            // with both itself.
            list.Erase(doomed);
            std::sort(doomed.begin(), doomed.end());
            doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
            // Erasing from the back keeps the remaining positions valid: picks {2, 0, 2} become
            // {0, 2}, and 2 is erased before 0.
            for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(*it));
        } else if (op == 6 && !model.empty()) {
            const std::size_t at = random() % model.size();
            const std::string name = randomName();
            list.Rename(at, name);
            model[at] = name;
        } else if (op == 7) {
            std::vector<std::string> pasted = {randomName(), randomName(), randomName()};
            const std::vector<std::string_view> absentViews = list.Absent(pasted);
            // The views own no text, so they are copied into strings before AppendAbsent changes
            // the list.
            const std::vector<std::string> absent(absentViews.begin(), absentViews.end());
            const std::size_t before = list.Size();
            ASSERT_EQ(list.AppendAbsent(pasted), absent.size());
            ASSERT_THAT(std::vector<std::string>(list.Names().begin() + before, list.Names().end()),
                        ElementsAreArray(absent));
            // The model grows during the loop, so a name repeated within the pasted ones is
            // skipped too, as AppendAbsent must do.
            for (const std::string& name : pasted)
                if (ScanFind(model, name, 0) == npos) model.push_back(name);
        } else if (op == 9 && step % 3 == 0) {
            // Names put back at their places (an undone deletion), then a new order.
            const std::size_t count = 1 + random() % 3;
            std::vector<std::size_t> at;
            std::vector<std::string> names;
            for (std::size_t k = 0; k < count; ++k) {
                at.push_back(random() % (model.size() + count + 1));
                names.push_back(randomName());
            }
            // In ascending order without repeats, a later insert never shifts an earlier one, so
            // each position is the name's place in the finished list.
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            names.resize(at.size());
            for (std::size_t k = 0; k < at.size(); ++k) {
                // Positions past the end are drawn on purpose and mean the end. With two items and
                // positions {1, 5}, the first insert makes three items and the second name lands
                // at 3.
                const std::size_t place = std::min(at[k], model.size());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(place), names[k]);
            }
            list.InsertAt(at, names);
            std::vector<std::uint32_t> from(model.size());
            std::iota(from.begin(), from.end(), 0u);
            std::shuffle(from.begin(), from.end(), random);
            list.Permute(from);
            std::vector<std::string> permuted;
            // Element k of the order names the old position of the item that moves to k, the same
            // direction as the result of Sort: {2, 0, 1} turns a, b, c into c, a, b.
            for (std::uint32_t i : from) permuted.push_back(model[i]);
            model = std::move(permuted);
        } else if (op == 8 && step % 50 == 0) {
            const SortOrder order = random() % 2 ? SortOrder::Ascending : SortOrder::Descending;
            list.Sort(order);
            // Descending flips the comparison instead of reversing the result, so names equal
            // ignoring case keep their order in both directions.
            std::stable_sort(model.begin(), model.end(), [&](const auto& a, const auto& b) {
                const int c = platform::CompareNoCase(a, b);
                return order == SortOrder::Ascending ? c < 0 : c > 0;
            });
        }
        // The assertion is fatal because once the two differ, every later step would fail as a
        // mere consequence.
        ASSERT_THAT(list.Names(), ElementsAreArray(model)) << "step " << step;
        const std::string probe = randomName();
        ASSERT_EQ(list.Find(probe), ScanFind(model, probe, 0)) << probe << " step " << step;
        if (!model.empty()) {
            const std::size_t after = random() % model.size();
            ASSERT_EQ(list.FindAfter(probe, after), ScanFind(model, probe, after + 1))
                << probe << " after " << after << " step " << step;
        }
        // Whatever number FreeName adds, the result must match no item in any letter case.
        const std::string free = list.FreeName(probe);
        ASSERT_EQ(ScanFind(model, free, 0), npos) << free;
    }
}

}  // namespace
}  // namespace quillet::exchange
