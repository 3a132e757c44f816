// Every public header compiles on its own and together; the interface identifiers are the
// platform's well-known values.
#include "platform/Com.h"

#include <gtest/gtest.h>

namespace {

TEST(ComHeaders, WellKnownIdentifiersHaveThePlatformValues) {
    EXPECT_EQ(platform::GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(platform::GuidToString(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
    EXPECT_EQ(platform::GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(INET_E_USE_DEFAULT_PROTOCOLHANDLER, static_cast<HRESULT>(0x800C0011u));
    EXPECT_TRUE(FAILED(E_POINTER));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

}  // namespace
