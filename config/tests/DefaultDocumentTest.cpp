/*
 * Pins the built-in default document byte for byte. A table lists the elements in document order
 * with their depths, and the test rebuilds the whole text from it, using a stack of open
 * containers to place the closing tags. Any change to the default's elements, values or
 * indentation therefore needs the same change in the table.
 */
#include "config/DefaultDocument.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Every element of the default document, in order, with its value ("" for containers and
// for the empty elements written self-closing).
struct Line {
    int depth;
    std::string name;
    std::string value;
    // Tells a self-closing element from a container, since both have "" as their value.
    bool empty = false;
};

const std::vector<Line>& ExpectedElements() {
    static const std::vector<Line> lines = [] {
        std::vector<Line> l = {
            {0, "Palisar", ""},      {1, "general", ""},    {2, "enable", "1"},
            {2, "mode", "0"},        {2, "banners", "1"},   {2, "popup", "1"},
            {2, "password", ""},     {3, "text", "", true}, {3, "enable", "0"},
            {2, "disbanned", "1"},   {1, "sites", ""},      {2, "Allowed", "", true},
            {2, "Banned", "", true}, {1, "schedule", ""},
        };
        // Both schedules have the same subtree of 9 elements, so the table ends up with 14 + 18 =
        // 32 entries.
        for (const char* schedule : {"ie", "self"}) {
            l.push_back({2, schedule, ""});
            l.push_back({3, "mode", "0"});
            l.push_back({3, "interval", ""});
            for (const char* end : {"from", "to"}) {
                l.push_back({4, end, ""});
                l.push_back({5, "Hour", "0"});
                l.push_back({5, "Min", "0"});
            }
        }
        return l;
    }();
    return lines;
}

TEST(DefaultDocument, HasTheExactLayout) {
    const std::string text(config::DefaultDocumentText());
    // Strictly less keeps at least one byte of the buffer free for a terminator.
    ASSERT_LT(text.size(), config::kDefaultDocumentBufferBytes);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(text.starts_with("<?xml"));
    ASSERT_TRUE(text.ends_with("</Palisar>\n"));

    // Rebuild the expected text from the element table: opening lines in order, closing
    // lines for containers as their nesting ends.
    std::ostringstream expected;
    std::vector<std::pair<int, std::string>> open;
    const auto& elements = ExpectedElements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        // Closes each container at the same depth or deeper before the next element. At
        // "disbanned" (depth 2) this closes "password" (2) but leaves "general" (1) open.
        while (!open.empty() && open.back().first >= e.depth) {
            expected << std::string(static_cast<std::size_t>(3 * open.back().first), ' ') << "</"
                     << open.back().second << ">\n";
            open.pop_back();
        }
        const std::string indent(static_cast<std::size_t>(3 * e.depth), ' ');
        // An element is a container when the next entry lies deeper; the bounds check makes the
        // last entry a plain value.
        const bool container = i + 1 < elements.size() && elements[i + 1].depth > e.depth;
        if (e.empty) {
            expected << indent << "<" << e.name << "/>\n";
        } else if (container) {
            expected << indent << "<" << e.name << ">\n";
            open.emplace_back(e.depth, e.name);
        } else {
            expected << indent << "<" << e.name << ">" << e.value << "</" << e.name << ">\n";
        }
    }
    // The table ends at depth 5, so "to", "interval", "self", "schedule" and "Palisar" are still
    // open here.
    while (!open.empty()) {
        expected << std::string(static_cast<std::size_t>(3 * open.back().first), ' ') << "</"
                 << open.back().second << ">\n";
        open.pop_back();
    }
    EXPECT_EQ(text, expected.str());
}

}  // namespace
