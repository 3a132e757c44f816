// Builds a settings document for a test, starting from the built-in default, and stores it
// where the filter finds it (a file in the scratch folder named by the registry value).
#pragma once

#include "config/ConfigDocument.h"
#include "testsupport/ConfiguredLocation.h"
#include "testsupport/ScratchUser.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace testsupport {

struct Interval {
    int fromHour, fromMinute, toHour, toMinute;
};

class SettingsFile {
public:
    SettingsFile();

    SettingsFile& Mode(config::GeneralMode mode);
    SettingsFile& Banners(bool on);
    SettingsFile& Popup(bool on);
    SettingsFile& DisBanned(bool on);
    SettingsFile& Allowed(std::initializer_list<std::string_view> sites);
    SettingsFile& Banned(std::initializer_list<std::string_view> sites);
    SettingsFile& Password(std::string_view storedText, bool enable);
    SettingsFile& BrowserSchedule(config::ScheduleMode mode, Interval interval = {0, 0, 0, 0});
    SettingsFile& SelfSchedule(config::ScheduleMode mode, Interval interval = {0, 0, 0, 0});

    config::ConfigDocument& Document() { return document_; }
    // Saves to `name` in the scratch folder and names it in the registry; false on failure.
    bool Store(const ScratchUser& environment, const std::string& name = "palisar.xml");
    const std::string& Path() const { return path_; }

private:
    config::ConfigDocument document_;
    std::string path_;
    bool ok_ = true;
};

}  // namespace testsupport
