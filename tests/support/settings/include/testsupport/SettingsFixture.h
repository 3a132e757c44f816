// A GoogleTest fixture for tests of the settings document and its location: each test in
// its own scratch user environment, with files beside it and the location stored as the
// locator writes it. Header-only.
#pragma once

#include "testsupport/ConfiguredLocation.h"
#include "testsupport/ScratchUserFixture.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class SettingsFixture : public ScratchUserFixture {
protected:
    std::filesystem::path File(std::string_view name) const { return user_.Path() / name; }
    std::string WriteFile(std::string_view name, std::string_view content) const {
        return user_.WriteFile(name, content);
    }
    // Stores the configured location; fails the test when it cannot.
    void StoreLocation(std::string_view location) const {
        ASSERT_TRUE(testsupport::StoreLocation(location)) << location;
    }
};

}  // namespace testsupport
