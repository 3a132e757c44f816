#include "browser/BrowserSettings.h"

#include "testsupport/ScratchUser.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserSettingsTest, TheHomePageIsAboutBlankUntilOneIsStored) {
    testsupport::ScratchUser scratch;
    EXPECT_EQ(browser::ReadStartPage(), "about:blank");
    ASSERT_TRUE(browser::WriteStartPage("http://www.example.com/start"));
    EXPECT_EQ(browser::ReadStartPage(), "http://www.example.com/start");
    // An empty (or blank) value is no home page.
    ASSERT_TRUE(browser::WriteStartPage("  "));
    EXPECT_EQ(browser::ReadStartPage(), "about:blank");
}

// The setting is outside input: it may name a web page, a file or about:blank, and any
// other address (an engine page that crashes the browser, script) means about:blank.
TEST(BrowserSettingsTest, TheHomePageOpensOnlyWebPagesFilesAndAboutBlank) {
    testsupport::ScratchUser scratch;
    for (const char* page : {"https://www.example.com/", "file:///home/u/start.html",
                             "www.example.com", "about:blank"}) {
        ASSERT_TRUE(browser::WriteStartPage(page));
        EXPECT_EQ(browser::ReadStartPage(), page);
    }
    for (const char* page :
         {"chrome://inducebrowsercrashforrealz", "chrome://kill", "chrome://gpu",
          "javascript:alert(1)", "view-source:http://www.example.com/", "data:text/html,hi"}) {
        ASSERT_TRUE(browser::WriteStartPage(page));
        EXPECT_EQ(browser::ReadStartPage(), "about:blank") << page;
    }
}

}  // namespace
