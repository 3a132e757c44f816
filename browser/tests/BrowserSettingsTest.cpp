#include "browser/BrowserSettings.h"

#include "support/ScratchRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserSettingsTest, TheHomePageIsAboutBlankUntilOneIsStored) {
    browser::testing::ScratchRegistry scratch;
    EXPECT_EQ(browser::ReadStartPage(), "about:blank");
    ASSERT_TRUE(browser::WriteStartPage("http://www.example.com/start"));
    EXPECT_EQ(browser::ReadStartPage(), "http://www.example.com/start");
    // An empty (or blank) value is no home page.
    ASSERT_TRUE(browser::WriteStartPage("  "));
    EXPECT_EQ(browser::ReadStartPage(), "about:blank");
}

}  // namespace
