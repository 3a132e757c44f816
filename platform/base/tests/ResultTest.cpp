/*
 * Checks that Result hands back either its value or its Error, for plain, void and move-only
 * types, and that Context adds to an error's message while keeping its kind and HTTP status. Two
 * small helpers, one returning a value and one returning nothing, supply the successes and
 * failures.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Unexpected;

// Both returns convert implicitly to Result: 8 gives the value 4, 7 gives the error "7 is odd".
Result<int> Half(int n) {
    if (n % 2 != 0) return Unexpected(ErrorKind::Invalid, std::to_string(n) + " is odd");
    return n / 2;
}

Result<void> Check(bool good) {
    if (!good) return Unexpected(ErrorKind::NotFound, "missing element Palisar/general/mode");
    return platform::Ok();
}

TEST(ResultTest, CarriesAValueOrTheReason) {
    Result<int> good = Half(8);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.value_or(-1), 4);

    Result<int> bad = Half(7);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Kind(), ErrorKind::Invalid);
    EXPECT_EQ(bad.error().Message(), "7 is odd");
    EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(ResultTest, VoidResultAndContextPrefixTheMessage) {
    EXPECT_TRUE(Check(true));
    Result<void> bad = Check(false);
    ASSERT_FALSE(bad);
    // error() on an lvalue selects the copying Context, so bad keeps its own message.
    Error withContext = bad.error().Context("/tmp/a.xml");
    EXPECT_EQ(withContext.Message(), "/tmp/a.xml: missing element Palisar/general/mode");
    EXPECT_EQ(withContext.Kind(), ErrorKind::NotFound);
    // The original is left as it was; the rvalue form reuses the message.
    EXPECT_EQ(bad.error().Message(), "missing element Palisar/general/mode");
    EXPECT_EQ(std::move(bad).error().Context("x").Message(),
              "x: missing element Palisar/general/mode");
}

TEST(ResultTest, AServersStatusTravelsWithTheContext) {
    const Error answer(ErrorKind::NotFound, "HTTP 404", 404);
    EXPECT_EQ(answer.Context("http://h/a.xml/").HttpStatus(), 404);
    // The copy is a temporary, so both calls use the rvalue Context, which must carry the status
    // along too.
    EXPECT_EQ(Error(answer).Context("http://h/a.xml/").Context("x").HttpStatus(), 404);
    EXPECT_EQ(Error(ErrorKind::NotFound, "No such file or directory").Context("/a").HttpStatus(),
              0);
}

TEST(ResultTest, HoldsMoveOnlyValues) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
    ASSERT_TRUE(r);
    // Only value() on an rvalue yields something to move from; on an lvalue this would need a
    // copy, which unique_ptr forbids.
    std::unique_ptr<int> taken = std::move(r).value();
    EXPECT_EQ(*taken, 5);
}

}  // namespace
