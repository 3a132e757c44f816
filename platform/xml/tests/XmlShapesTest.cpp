// Documents of every stressing shape (XmlShapes.h), 16 MiB each: each loads and keeps the
// settings document's required paths, or is refused with its cause. A check that is
// quadratic in some shape's size shows here as a test that does not end within ctest's
// time limit (16 MiB of siblings that match a path step and lead nowhere took about seven
// minutes, of attributes on one element days); how long each takes is the benchmark's
// business.
#include "platform/XmlDocument.h"

#include "TestDocuments.h"
#include "XmlShapes.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace testsupport {
void PrintTo(const XmlShape& shape, std::ostream* out) { *out << shape.name; }
}  // namespace testsupport

namespace platform {
namespace {

using testsupport::XmlShape;

constexpr std::size_t kShapeBytes = std::size_t{16} * 1024 * 1024;

// The paths the settings document must hold, as its validation selects them.
constexpr std::array<std::string_view, 17> kRequiredPaths = {
    "Palisar/general/mode",
    "Palisar/general/banners",
    "Palisar/general/popup",
    "Palisar/general/password",
    "Palisar/general/disbanned",
    "Palisar/sites/Allowed",
    "Palisar/sites/Banned",
    "Palisar/schedule/ie/mode",
    "Palisar/schedule/ie/interval/from/Hour",
    "Palisar/schedule/ie/interval/from/Min",
    "Palisar/schedule/ie/interval/to/Hour",
    "Palisar/schedule/ie/interval/to/Min",
    "Palisar/schedule/self/interval/from/Hour",
    "Palisar/schedule/self/interval/from/Min",
    "Palisar/schedule/self/interval/to/Hour",
    "Palisar/schedule/self/interval/to/Min",
    "Palisar/schedule/self/mode",
};

class XmlShapeTest : public ::testing::TestWithParam<XmlShape> {};

TEST_P(XmlShapeTest, LoadsWithItsPathsOrIsRefusedWithItsCause) {
    const XmlShape& shape = GetParam();
    const std::string text = shape.make(testsupport::kDefaultDocument, kShapeBytes);
    ASSERT_LE(text.size(), kShapeBytes);
    ASSERT_GT(text.size(), kShapeBytes - 4096) << "the shape does not fill its size";
    XmlDocument doc;
    const Result<void> loaded = doc.LoadXml(text);
    if (shape.refusal != nullptr) {
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().Message().find(shape.refusal), std::string::npos)
            << loaded.error().Message();
        return;
    }
    ASSERT_TRUE(loaded) << loaded.error().Message();
    for (const std::string_view path : kRequiredPaths)
        EXPECT_TRUE(doc.SelectSingleNode(path)) << path;
    // The real element is found behind every one that matches a step and leads nowhere.
    EXPECT_EQ(doc.SelectSingleNode("Palisar/general/mode").Text(), "0");
    EXPECT_EQ(doc.SelectSingleNode("Palisar/schedule/self/interval/to/Min").Text(), "0");
}

INSTANTIATE_TEST_SUITE_P(Shapes, XmlShapeTest, ::testing::ValuesIn(testsupport::XmlShapes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
