/*
 * Checks the online or offline state of the user through three doors that must agree: the
 * WinINet-style option calls, the platform helpers and the registry value behind them. The fixture
 * gives each test its own scratch user, so a test begins online and a state set by one does not
 * reach the next. The last test covers calls that must fail and the error code each one leaves.
 */
#include "platform/InternetOption.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Registry.h"
#include "testsupport/ScratchUser.h"

namespace {

class InternetOptionTest : public ::testing::Test {
protected:
    // The size goes in as the room available and comes back as the bytes written, so it is set
    // before the call and checked after it.
    DWORD QueryState() {
        DWORD state = 0;
        DWORD size = sizeof state;
        EXPECT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &size));
        EXPECT_EQ(size, sizeof state);
        return state;
    }
    bool SetState(DWORD state, DWORD flags) {
        INTERNET_CONNECTED_INFO info{state, flags};
        return InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &info, sizeof info);
    }
    testsupport::ScratchUser scratch_;  // the registry stand-in is the test's own
};

TEST_F(InternetOptionTest, TheUserIsOnlineUntilSomeoneGoesOffline) {
    EXPECT_EQ(QueryState(), INTERNET_STATE_CONNECTED);
    EXPECT_FALSE(platform::IsWorkingOffline());
}

TEST_F(InternetOptionTest, OfflineAndBackAsTheEditorsToggleWritesIt) {
    ASSERT_TRUE(SetState(INTERNET_STATE_DISCONNECTED_BY_USER, ISO_FORCE_DISCONNECTED));
    // Masked, because other state bits may be set along with this one.
    EXPECT_EQ(QueryState() & INTERNET_STATE_DISCONNECTED_BY_USER,
              INTERNET_STATE_DISCONNECTED_BY_USER);
    EXPECT_TRUE(platform::IsWorkingOffline());
    ASSERT_TRUE(SetState(INTERNET_STATE_CONNECTED, 0));
    EXPECT_EQ(QueryState(), INTERNET_STATE_CONNECTED);
    EXPECT_FALSE(platform::IsWorkingOffline());
}

TEST_F(InternetOptionTest, TheStateIsThePerUserRegistryValueOtherProgramsRead) {
    ASSERT_TRUE(platform::SetWorkingOffline(true));
    // Reads the value through the registry calls and not through the helpers, since its key, name
    // and type are what other programs depend on.
    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            KEY_QUERY_VALUE, key.put()),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExA(key.get(), "GlobalUserOffline", &type,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);

    // Written by someone else: seen at the next query.
    value = 0;
    // The first key was opened for reading only, so writing needs a second one.
    UniqueHKey writable;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            KEY_SET_VALUE, writable.put()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(writable.get(), "GlobalUserOffline", REG_DWORD,
                             reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    // The helper must read the registry again here: a state remembered from
    // SetWorkingOffline(true) would still say offline.
    EXPECT_FALSE(platform::IsWorkingOffline());
}

TEST_F(InternetOptionTest, CallsOutsideTheKeptOptionFailAsThePlatformDoes) {
    DWORD state = 0;
    // Two bytes are too few for a DWORD; the failing call reports the needed size, 4, in the same
    // variable.
    DWORD size = 2;
    EXPECT_FALSE(InternetQueryOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &state, &size));
    EXPECT_EQ(InternetGetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, sizeof(DWORD));

    size = sizeof state;
    EXPECT_FALSE(InternetQueryOptionA(nullptr, 51, &state, &size));
    EXPECT_EQ(InternetGetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_OPTION));

    // Any non-null handle will do, as the option is kept for the null handle only.
    int handle = 0;
    EXPECT_FALSE(InternetQueryOptionA(&handle, INTERNET_OPTION_CONNECTED_STATE, &state, &size));
    EXPECT_EQ(InternetGetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));

    // A set with a short structure changes nothing.
    DWORD offline = INTERNET_STATE_DISCONNECTED_BY_USER;
    EXPECT_FALSE(
        InternetSetOptionA(nullptr, INTERNET_OPTION_CONNECTED_STATE, &offline, sizeof offline));
    EXPECT_FALSE(platform::IsWorkingOffline());
}

}  // namespace
