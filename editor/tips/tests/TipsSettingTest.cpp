/*
 * Checks the show-tips-at-startup setting in both directions, reading and storing, against a value
 * under HKEY_CURRENT_USER. The fixture's helpers use the registry calls directly, so a mistake
 * shared by ShowTipsAtStartup and StoreTipsAtStartup cannot hide itself. A test that needs the key
 * absent must act before CreateKey or SetValue, since both make it and no helper removes it.
 */
#include "editor/TipsSetting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/ConfigLocation.h"
#include "platform/Registry.h"
#include "testsupport/ScratchUserFixture.h"

namespace editor {
namespace {

// A registry of the test's own (a scratch user environment).
class TipsSettingTest : public testsupport::ScratchUserFixture {
protected:
    // Leaves the key without a tips value. A failed ASSERT here returns from the helper only; the
    // calling test runs on.
    static void CreateKey() {
        UniqueHKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
                  ERROR_SUCCESS);
    }
    // Creating opens a key that already exists, so repeated calls just replace the value. For
    // text, `size` counts the terminating NUL.
    static void SetValue(DWORD type, const void* data, DWORD size) {
        UniqueHKey key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, config::ConfigKey, KEY_ALL_ACCESS, key.put()),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetValueExA(key.get(), kTipsValueName, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
    }
    static void SetDword(DWORD value) { SetValue(REG_DWORD, &value, sizeof value); }
    // The stored value's type and number; type REG_NONE when there is none.
    static std::pair<DWORD, DWORD> Stored() {
        UniqueHKey key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) !=
            ERROR_SUCCESS) {
            return {REG_NONE, 0};
        }
        DWORD type = REG_NONE;
        DWORD value = 0;
        // In: the room in `value`. A longer stored value makes the query fail and is reported as
        // REG_NONE.
        DWORD size = sizeof value;
        if (RegQueryValueExA(key.get(), kTipsValueName, &type, reinterpret_cast<BYTE*>(&value),
                             &size) != ERROR_SUCCESS) {
            return {REG_NONE, 0};
        }
        return {type, value};
    }
    // Opens instead of creating, as the check would otherwise make the key it looks for.
    static bool KeyExists() {
        UniqueHKey key;
        return RegOpenKeyExA(HKEY_CURRENT_USER, config::ConfigKey, 0, KEY_QUERY_VALUE, key.put()) ==
               ERROR_SUCCESS;
    }
};

TEST_F(TipsSettingTest, MissingKeyOrValueMeansYes) {
    EXPECT_TRUE(ShowTipsAtStartup());
    CreateKey();
    EXPECT_TRUE(ShowTipsAtStartup());
}

TEST_F(TipsSettingTest, ZeroMeansNoAndAnyOtherNumberYes) {
    SetDword(0);
    EXPECT_FALSE(ShowTipsAtStartup());
    SetDword(1);
    EXPECT_TRUE(ShowTipsAtStartup());
    // 7 tells a test for non-zero from a comparison with 1.
    SetDword(7);
    EXPECT_TRUE(ShowTipsAtStartup());
}

TEST_F(TipsSettingTest, TheTypeIsNotExamined) {
    // A text value is read as its bytes: "" (its NUL only) is zero, "0" is not.
    SetValue(REG_SZ, "", 1);
    EXPECT_FALSE(ShowTipsAtStartup());
    SetValue(REG_SZ, "0", 2);
    EXPECT_TRUE(ShowTipsAtStartup());
    // More than the four bytes the value is read into: unreadable, so yes.
    SetValue(REG_SZ, "longer", 7);
    EXPECT_TRUE(ShowTipsAtStartup());
}

TEST_F(TipsSettingTest, StoresADwordOnlyIntoAnExistingKey) {
    EXPECT_FALSE(StoreTipsAtStartup(false));
    EXPECT_FALSE(KeyExists()) << "the key is opened, never created";
    CreateKey();
    EXPECT_TRUE(StoreTipsAtStartup(false));
    EXPECT_EQ(Stored(), std::make_pair(REG_DWORD, DWORD{0}));
    // Reads the stored 0 back through the setting's own reader, so the two functions must agree.
    EXPECT_FALSE(ShowTipsAtStartup());
    EXPECT_TRUE(StoreTipsAtStartup(true));
    EXPECT_EQ(Stored(), std::make_pair(REG_DWORD, DWORD{1}));
}

}  // namespace
}  // namespace editor
