#include "SettingsFile.h"

namespace testsupport {

SettingsFile::SettingsFile() { ok_ = document_.LoadDefault(); }

SettingsFile& SettingsFile::Mode(config::GeneralMode mode) {
    ok_ = document_.SetInt("Palisar/general/mode", mode) && ok_;
    return *this;
}

SettingsFile& SettingsFile::Banners(bool on) {
    ok_ = document_.SetBool("Palisar/general/banners", on) && ok_;
    return *this;
}

SettingsFile& SettingsFile::Popup(bool on) {
    ok_ = document_.SetBool("Palisar/general/popup", on) && ok_;
    return *this;
}

SettingsFile& SettingsFile::DisBanned(bool on) {
    ok_ = document_.SetBool("Palisar/general/disbanned", on) && ok_;
    return *this;
}

SettingsFile& SettingsFile::Allowed(std::initializer_list<std::string_view> sites) {
    for (const std::string_view site : sites) ok_ = document_.AddAllowed(site) && ok_;
    return *this;
}

SettingsFile& SettingsFile::Banned(std::initializer_list<std::string_view> sites) {
    for (const std::string_view site : sites) ok_ = document_.AddBanned(site) && ok_;
    return *this;
}

SettingsFile& SettingsFile::Password(std::string_view storedText, bool enable) {
    ok_ = document_.SetText("Palisar/general/password/text", storedText) && ok_;
    ok_ = document_.SetBool("Palisar/general/password/enable", enable) && ok_;
    return *this;
}

namespace {
bool SetSchedule(config::ConfigDocument& document, const std::string& root, int mode,
                 Interval interval) {
    bool ok = document.SetInt(root + "/mode", mode);
    ok = document.SetInt(root + "/interval/from/Hour", interval.fromHour) && ok;
    ok = document.SetInt(root + "/interval/from/Min", interval.fromMinute) && ok;
    ok = document.SetInt(root + "/interval/to/Hour", interval.toHour) && ok;
    ok = document.SetInt(root + "/interval/to/Min", interval.toMinute) && ok;
    return ok;
}
}  // namespace

SettingsFile& SettingsFile::BrowserSchedule(config::ScheduleMode mode, Interval interval) {
    ok_ = SetSchedule(document_, "Palisar/schedule/ie", mode, interval) && ok_;
    return *this;
}

SettingsFile& SettingsFile::SelfSchedule(config::ScheduleMode mode, Interval interval) {
    ok_ = SetSchedule(document_, "Palisar/schedule/self", mode, interval) && ok_;
    return *this;
}

bool SettingsFile::Store(const ScratchUser& environment, const std::string& name) {
    path_ = environment.PathOf(name);
    return ok_ && document_.Save(path_) && testsupport::StoreLocation(path_);
}

}  // namespace testsupport
