// A GoogleTest fixture whose every test runs in its own scratch user environment
// (ScratchUser.h). Header-only, so the support library itself needs no GoogleTest.
#pragma once

#include "testsupport/ScratchUser.h"

#include <gtest/gtest.h>

namespace testsupport {

class ScratchUserFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(user_.Ok()) << "no scratch user environment"; }

    ScratchUser user_;
};

}  // namespace testsupport
