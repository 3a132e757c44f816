// Lookups among many siblings go through a name index; these tests hold it against the
// plain answer (a scan in document order) through every kind of edit.
#include "platform/XmlDocument.h"

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

XmlNode NaiveFind(XmlNode parent, std::string_view name) {
    for (XmlNode c = parent.FirstChild(); c; c = c.NextSibling()) {
        if (c.Name() == name) return c;
    }
    return {};
}

std::vector<std::string> ChildNames(XmlNode parent) {
    std::vector<std::string> names;
    for (XmlNode c = parent.FirstChild(); c; c = c.NextSibling()) names.emplace_back(c.Name());
    return names;
}

XmlNode NthChild(XmlNode parent, std::size_t n) {
    XmlNode c = parent.FirstChild();
    while (c && n-- > 0) c = c.NextSibling();
    return c;
}

// A list well above the indexing threshold with the name "d" three times:
// f0..f39, d(1), f40..f79, d(2), d(3), f80..f99.
std::string ListWithDuplicates() {
    std::string text = "<r>";
    for (int i = 0; i < 100; ++i) {
        if (i == 40) text += "<d>1</d>";
        if (i == 80) text += "<d>2</d><d>3</d>";
        text += "<f" + std::to_string(i) + "/>";
    }
    return text + "</r>";
}

class IndexedListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc_.LoadXml(ListWithDuplicates()));
        root_ = doc_.DocumentElement();
        ASSERT_EQ(Find("d").Text(), "1");  // the first deep lookup builds the index
    }
    XmlNode Find(std::string_view name) const {
        const XmlNode indexed = doc_.FindChild(root_, name);
        EXPECT_EQ(indexed, NaiveFind(root_, name)) << name;
        return indexed;
    }

    XmlDocument doc_;
    XmlNode root_;
};

TEST_F(IndexedListTest, FindsEveryChildAndNothingElse) {
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Find("f" + std::to_string(i))) << i;
    EXPECT_FALSE(Find("f100"));
    EXPECT_FALSE(Find("D"));
    EXPECT_EQ(doc_.SelectSingleNode("r/f99"), NthChild(root_, 102));
}

TEST_F(IndexedListTest, RemovingTheFirstOfANameMakesTheNextOneFirst) {
    ASSERT_TRUE(doc_.RemoveChild(root_, Find("d")));
    EXPECT_EQ(Find("d").Text(), "2");
    ASSERT_TRUE(doc_.RemoveChild(root_, Find("d")));
    EXPECT_EQ(Find("d").Text(), "3");
    ASSERT_TRUE(doc_.RemoveChild(root_, Find("d")));
    EXPECT_FALSE(Find("d"));
}

TEST_F(IndexedListTest, RemovingALaterDuplicateKeepsTheFirst) {
    ASSERT_TRUE(doc_.RemoveChild(root_, Find("d").NextSibling().NextSibling()));  // f41
    XmlNode second = doc_.FindChild(root_, "f79").NextSibling();
    ASSERT_EQ(second.Text(), "2");
    ASSERT_TRUE(doc_.RemoveChild(root_, second));
    EXPECT_EQ(Find("d").Text(), "1");
    EXPECT_FALSE(Find("f41"));
}

TEST_F(IndexedListTest, ReplacementBeforeTheFirstOfItsNameBecomesTheFirst) {
    // f10 sits before every "d": a "d" put in its place is now the first "d".
    XmlNode early = doc_.CreateElement("d");
    ASSERT_TRUE(doc_.SetText(early, "early"));
    ASSERT_EQ(doc_.ReplaceChild(root_, early, Find("f10")), early);
    EXPECT_EQ(Find("d"), early);
    EXPECT_FALSE(Find("f10"));
    // ... and removing it brings back the original first.
    ASSERT_TRUE(doc_.RemoveChild(root_, early));
    EXPECT_EQ(Find("d").Text(), "1");
}

TEST_F(IndexedListTest, ReplacementAfterTheFirstOfItsNameIsNotFirst) {
    XmlNode late = doc_.CreateElement("d");
    ASSERT_EQ(doc_.ReplaceChild(root_, late, Find("f90")), late);
    EXPECT_EQ(Find("d").Text(), "1");
    ASSERT_TRUE(doc_.RemoveChild(root_, Find("d")));
    EXPECT_EQ(Find("d").Text(), "2");
}

TEST_F(IndexedListTest, RenamingTheFirstOfANameHandsOverToTheNext) {
    XmlNode renamed = doc_.CreateElement("e");
    ASSERT_EQ(doc_.ReplaceChild(root_, renamed, Find("d")), renamed);
    EXPECT_EQ(Find("d").Text(), "2");
    EXPECT_EQ(Find("e"), renamed);
    EXPECT_EQ(NthChild(root_, 40), renamed);  // kept its place
}

TEST_F(IndexedListTest, MovingASiblingKeepsTheIndexTrue) {
    // Appending an existing child moves it to the end.
    XmlNode first = Find("d");
    ASSERT_EQ(doc_.AppendChild(root_, first), first);
    EXPECT_EQ(Find("d").Text(), "2");
    // Replacing with an existing sibling moves it into the replaced place.
    ASSERT_EQ(doc_.ReplaceChild(root_, first, Find("f0")), first);
    EXPECT_EQ(Find("d").Text(), "1");
    EXPECT_EQ(NthChild(root_, 0), first);
    EXPECT_FALSE(Find("f0"));
    // Moving a child into another parent removes it from this one.
    XmlNode other = Find("f50");
    ASSERT_TRUE(doc_.AppendChild(Find("f51"), other));
    EXPECT_FALSE(Find("f50"));
    EXPECT_EQ(doc_.SelectSingleNode("r/f51/f50"), other);
}

TEST_F(IndexedListTest, WholePathMatchMovesOnToLaterChildrenOfTheSameName) {
    // Only the third "d" has a child "x": the path passes the first two.
    const XmlNode third = doc_.FindChild(root_, "f79").NextSibling().NextSibling();
    ASSERT_EQ(third.Text(), "3");
    XmlNode x = doc_.CreateElement("x");
    ASSERT_TRUE(doc_.AppendChild(third, x));
    EXPECT_EQ(doc_.SelectSingleNode("r/d/x"), x);
    EXPECT_FALSE(doc_.SelectSingleNode("r/d/y"));
}

TEST_F(IndexedListTest, ReplacingTheWholeContentDropsTheIndex) {
    ASSERT_TRUE(doc_.SetText(root_, "text only"));
    EXPECT_FALSE(Find("d"));
    EXPECT_FALSE(Find("f1"));
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(doc_.AppendChild(root_, doc_.CreateElement("n" + std::to_string(i))));
    }
    EXPECT_TRUE(Find("n49"));
    EXPECT_FALSE(Find("f1"));
}

TEST_F(IndexedListTest, LoadStartsAfresh) {
    ASSERT_TRUE(doc_.LoadXml(ListWithDuplicates()));
    root_ = doc_.DocumentElement();
    ASSERT_TRUE(doc_.RemoveChild(root_, Find("d")));
    EXPECT_EQ(Find("d").Text(), "2");
    ASSERT_TRUE(doc_.LoadXml("<r><only/></r>"));
    root_ = doc_.DocumentElement();
    EXPECT_FALSE(Find("d"));
    EXPECT_TRUE(Find("only"));
}

TEST(XmlIndexScaleTest, HundredThousandSitesInTheDefaultLayout) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(testsupport::kDefaultDocument));
    XmlNode allowed = doc.SelectSingleNode("Palisar/sites/Allowed");
    for (int i = 0; i < 100000; ++i) {
        const std::string name = "site" + std::to_string(i) + ".example.com";
        ASSERT_FALSE(doc.FindChild(allowed, name));
        ASSERT_TRUE(doc.AppendChild(allowed, doc.CreateElement(name)));
    }
    XmlDocument loaded;
    ASSERT_TRUE(loaded.LoadXml(doc.ToString()));
    for (int i = 0; i < 100000; i += 997) {
        const std::string path = "Palisar/sites/Allowed/site" + std::to_string(i) + ".example.com";
        EXPECT_EQ(loaded.SelectSingleNode(path).Name(), path.substr(22));
    }
    EXPECT_FALSE(loaded.SelectSingleNode("Palisar/sites/Allowed/site100000.example.com"));
}

// Random edits with a fixed seed; after every edit the index must agree with a scan and
// the list with a plain model of names in order.
TEST(XmlIndexDifferentialTest, RandomEditsAgreeWithAScan) {
    std::mt19937 random(20240611u);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Few names, so duplicates are common.
    std::vector<std::string> pool;
    pool.reserve(24);
    for (int i = 0; i < 24; ++i) pool.push_back("n" + std::to_string(i));

    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><list/><other/></r>"));
    XmlNode list = doc.SelectSingleNode("r/list");
    XmlNode other = doc.SelectSingleNode("r/other");
    std::vector<std::string> model;
    for (int i = 0; i < 60; ++i) {
        model.push_back(pool[pick(pool.size())]);
        ASSERT_TRUE(doc.AppendChild(list, doc.CreateElement(model.back())));
    }

    for (int step = 0; step < 4000; ++step) {
        const std::size_t op = pick(100);
        if (op < 25 || model.size() < 40) {  // append a new element
            model.push_back(pool[pick(pool.size())]);
            ASSERT_TRUE(doc.AppendChild(list, doc.CreateElement(model.back())));
        } else if (op < 45) {  // remove any child
            const std::size_t at = pick(model.size());
            ASSERT_TRUE(doc.RemoveChild(list, NthChild(list, at)));
            model.erase(model.begin() + static_cast<long>(at));
        } else if (op < 55) {  // remove the first of a name, as RemoveAllowed does
            const std::string& name = pool[pick(pool.size())];
            const XmlNode found = doc.FindChild(list, name);
            ASSERT_EQ(found, NaiveFind(list, name));
            if (found) {
                ASSERT_TRUE(doc.RemoveChild(list, found));
                model.erase(std::find(model.begin(), model.end(), name));
            }
        } else if (op < 75) {  // replace by a new element, as RenameSite does
            const std::size_t at = pick(model.size());
            model[at] = pool[pick(pool.size())];
            ASSERT_TRUE(doc.ReplaceChild(list, doc.CreateElement(model[at]), NthChild(list, at)));
        } else if (op < 83) {  // replace by an existing sibling (it moves)
            const std::size_t from = pick(model.size());
            const std::size_t to = pick(model.size());
            if (from == to) continue;
            ASSERT_TRUE(doc.ReplaceChild(list, NthChild(list, from), NthChild(list, to)));
            const std::string moved = model[from];
            model[to] = moved;
            model.erase(model.begin() + static_cast<long>(from));
        } else if (op < 91) {  // append an existing child (moves it to the end)
            const std::size_t at = pick(model.size());
            ASSERT_TRUE(doc.AppendChild(list, NthChild(list, at)));
            const std::string moved = model[at];
            model.erase(model.begin() + static_cast<long>(at));
            model.push_back(moved);
        } else if (op < 96) {  // move a child out of the list and back in
            const std::size_t at = pick(model.size());
            XmlNode node = NthChild(list, at);
            ASSERT_TRUE(doc.AppendChild(other, node));
            model.erase(model.begin() + static_cast<long>(at));
            if (pick(2) == 0) {
                ASSERT_TRUE(doc.AppendChild(list, node));
                model.emplace_back(node.Name());
            } else {
                ASSERT_TRUE(doc.RemoveChild(other, node));
            }
        } else {  // reload the saved text
            ASSERT_TRUE(doc.LoadXml(doc.ToString()));
            list = doc.SelectSingleNode("r/list");
            other = doc.SelectSingleNode("r/other");
        }

        for (int probe = 0; probe < 4; ++probe) {
            const std::string& name = pool[pick(pool.size())];
            ASSERT_EQ(doc.FindChild(list, name), NaiveFind(list, name)) << "step " << step;
        }
        if (step % 50 == 0) {
            ASSERT_EQ(ChildNames(list), model) << "step " << step;
            for (const std::string& name : pool) {
                ASSERT_EQ(doc.SelectSingleNode("r/list/" + name), NaiveFind(list, name))
                    << "step " << step << " " << name;
            }
        }
    }
    EXPECT_EQ(ChildNames(list), model);
}

}  // namespace
}  // namespace platform
