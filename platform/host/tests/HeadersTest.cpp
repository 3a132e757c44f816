// The public headers compile together; with nothing installed every call fails the way the
// platform fails.
#include "platform/HostServices.h"
#include "platform/InternetSession.h"
#include "platform/Module.h"
#include "platform/testsupport/ScriptedHostServices.h"

#include <gtest/gtest.h>

namespace {

TEST(HostHeaders, WithoutHostEveryCallFails) {
    platform::ScopedHostServices none(nullptr);
    IInternetSession* session = reinterpret_cast<IInternetSession*>(1);
    EXPECT_EQ(CoInternetGetSession(0, &session, 0), E_FAIL);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0);
    EXPECT_EQ(SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {}), 0u);
    platform::DialogTemplate t;
    EXPECT_EQ(DialogBoxIndirectParamA(
                  &t, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0),
              -1);
}

}  // namespace
