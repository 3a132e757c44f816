/*
 * Checks CoInternetCompareUrl against a table of string pairs, and ReleaseBindInfo against a
 * BINDINFO that owns two strings and an object, whose death shows in the live-object count.
 */
#include "platform/Urlmon.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestObjects.h"

namespace {

TEST(Urlmon, CompareUrlIgnoresLetterCaseOnly) {
    // The UTF-8 literals are split because a hex escape takes in every hex digit after it: the c
    // of "cher" would otherwise join \xBC.
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        HRESULT expected;
    } cases[] = {
        {"same", "WWW.EXAMPLE.COM", "WWW.EXAMPLE.COM", S_OK},
        {"case differs", "www.Example.com", "WWW.EXAMPLE.COM", S_OK},
        {"non-ASCII case",
         "b\xC3\xBC"
         "cher.de",
         "B\xC3\x9C"
         "CHER.DE",
         S_OK},
        {"different host", "EXAMPLE.COM", "WWW.EXAMPLE.COM", S_FALSE},
        {"prefix only", "EXAMPLE.CO", "EXAMPLE.COM", S_FALSE},
        {"empty and empty", "", "", S_OK},
    };
    for (const Case& c : cases) {
        // S_FALSE is a success code as well, so the exact value is compared. Swapping the
        // arguments puts the shorter EXAMPLE.CO on either side.
        EXPECT_EQ(CoInternetCompareUrl(c.a, c.b, 1), c.expected) << c.name;
        EXPECT_EQ(CoInternetCompareUrl(c.b, c.a, 1), c.expected) << c.name << " (swapped)";
    }
    EXPECT_EQ(CoInternetCompareUrl(nullptr, "A", 1), E_INVALIDARG);
    EXPECT_EQ(CoInternetCompareUrl("A", nullptr, 1), E_INVALIDARG);
}

TEST(Urlmon, ReleaseBindInfoFreesItsContentsAndKeepsTheSize) {
    testsupport::liveObjects = 0;
    BINDINFO info{};
    info.cbSize = BINDINFO_FIRST_LAYOUT_SIZE;
    info.szExtraInfo = static_cast<LPWSTR>(CoTaskMemAlloc(6));
    std::memcpy(info.szExtraInfo, "extra", 6);
    info.szCustomVerb = static_cast<LPWSTR>(CoTaskMemAlloc(5));
    std::memcpy(info.szCustomVerb, "VERB", 5);
    info.dwBindVerb = BINDVERB_POST;
    // Detach hands over the object's sole reference, so the count falls from 1 to 0 only if
    // ReleaseBindInfo releases pUnk.
    info.pUnk = platform::MakeComObject<testsupport::Sink>().Detach();
    ASSERT_EQ(testsupport::liveObjects, 1);

    ReleaseBindInfo(&info);
    EXPECT_EQ(testsupport::liveObjects, 0);
    EXPECT_EQ(info.cbSize, 84u);
    EXPECT_EQ(info.szExtraInfo, nullptr);
    EXPECT_EQ(info.szCustomVerb, nullptr);
    EXPECT_EQ(info.pUnk, nullptr);
    EXPECT_EQ(info.dwBindVerb, 0u);
    ReleaseBindInfo(&info);  // twice is harmless
    ReleaseBindInfo(nullptr);
}

}  // namespace
