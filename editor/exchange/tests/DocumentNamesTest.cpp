/*
 * Checks how AddNamesText merges a block of text into one site list of a configuration document.
 * The lists are read back through Names, which walks the list node's children, since a site is
 * stored as an element whose name is the host.
 */
#include "exchange/DocumentNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::exchange {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Names(const config::ConfigDocument& doc, const char* listPath) {
    std::vector<std::string> names;
    for (auto child = doc.Document().SelectSingleNode(listPath).FirstChild(); child;
         child = child.NextSibling())
        names.emplace_back(child.Name());
    return names;
}

TEST(AddNamesTextTest, EveryLineEndSeparatesNames) {
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    ASSERT_TRUE(doc.AddBanned("kept.example"));
    EXPECT_TRUE(AddNamesText(doc, config::kBannedListPath,
                             "a.example\nb.example\r\nkept.example\rKEPT.example\n\n"
                             "1.2.3.4\ntwo words\n"));
    EXPECT_THAT(Names(doc, config::kBannedListPath),
                ElementsAre("kept.example", "a.example", "b.example", "KEPT.example"))
        << "exact duplicates and names no element can have are skipped";
    EXPECT_THAT(Names(doc, config::kAllowedListPath), ElementsAre());
}

TEST(AddNamesTextTest, AMissingListFails) {
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    EXPECT_FALSE(AddNamesText(doc, "Palisar/sites/Other", "a.example"));
    config::ConfigDocument empty;
    EXPECT_FALSE(AddNamesText(empty, config::kAllowedListPath, "a.example"));
    EXPECT_TRUE(AddNamesText(doc, config::kAllowedListPath, "")) << "nothing to add";
}

}  // namespace
}  // namespace quillet::exchange
