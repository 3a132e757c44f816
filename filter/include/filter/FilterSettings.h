// The filter's snapshot of the settings document: the switches, the two schedules, the
// start-up password and the two site lists. The filter never reads the document while it
// decides; it asks this snapshot. One per browser process, embedded in the filter object.
//
// Locking: one settings lock guards every field; it is the innermost of the filter's locks
// and nothing is taken while it is held. `active` is an atomic word read before anything
// else and without the lock, so an inactive filter (also one that is loading) never waits.
// Callers that already hold the filter's outer locks take the settings lock in their own
// body (MutexLock on Lock()) and call the ...Locked forms, so the compiler sees the whole
// order in one function.
#pragma once

#include "filter/LocalTime.h"
#include "filter/LockOrder.h"
#include "filter/SiteList.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace filter {

struct ClockTime {
    std::int32_t hour = 0;
    std::int32_t minute = 0;
};

class FilterSettings {
public:
    FilterSettings() = default;
    virtual ~FilterSettings();
    FilterSettings(const FilterSettings&) = delete;
    FilterSettings& operator=(const FilterSettings&) = delete;

    // Reads the configured document; false when it is missing, invalid or a list cannot be
    // read, and then both lists are empty and the filter is inactive.
    bool LoadSettings() EXCLUDES(lock_.settingsLock);
    void ClearSettings() EXCLUDES(lock_.settingsLock);

    // `host` is upper-cased (ExtractHost).
    bool IsHostAllowed(std::string_view host) const EXCLUDES(lock_.settingsLock);
    bool IsPopupBlockingOn() const EXCLUDES(lock_.settingsLock);
    bool IsBannerBlockingOn() const EXCLUDES(lock_.settingsLock);
    bool IsBrowserAllowedNow() const EXCLUDES(lock_.settingsLock);
    void UpdateFilterActivity() EXCLUDES(lock_.settingsLock);

    // Inclusive at both ends, crossing midnight when `to` is earlier than `from`; the
    // numbers compare unsigned and are not range-checked.
    static bool IsInInterval(std::uint32_t hour, std::uint32_t minute, ClockTime from,
                             ClockTime to);

    bool IsActive() const { return active_.load(std::memory_order_acquire); }
    Mutex& Lock() const RETURN_CAPABILITY(lock_.settingsLock) { return lock_.settingsLock; }
    // For callers holding outer locks; only meaningful while IsActive().
    bool IsHostAllowedLocked(std::string_view host) const REQUIRES(lock_.settingsLock);
    bool PopupLocked() const REQUIRES(lock_.settingsLock) { return popup_; }

    bool PasswordEnable() const EXCLUDES(lock_.settingsLock);
    std::string PasswordText() const EXCLUDES(lock_.settingsLock);

    // For tests and benchmarks: the lists as loaded.
    std::size_t AllowedCount() const EXCLUDES(lock_.settingsLock);
    std::size_t BannedCount() const EXCLUDES(lock_.settingsLock);
    std::size_t ListHeapBytes() const EXCLUDES(lock_.settingsLock);

private:
    static bool NowInside(ClockTime from, ClockTime to);

    mutable SettingsLockLevel lock_;
    std::int32_t mode_ GUARDED_BY(lock_.settingsLock) = 0;
    bool banners_ GUARDED_BY(lock_.settingsLock) = false;
    bool popup_ GUARDED_BY(lock_.settingsLock) = false;
    bool disbanned_ GUARDED_BY(lock_.settingsLock) = false;
    std::int32_t ieMode_ GUARDED_BY(lock_.settingsLock) = 0;
    ClockTime ieFrom_ GUARDED_BY(lock_.settingsLock);
    ClockTime ieTo_ GUARDED_BY(lock_.settingsLock);
    std::int32_t selfMode_ GUARDED_BY(lock_.settingsLock) = 0;
    ClockTime selfFrom_ GUARDED_BY(lock_.settingsLock);
    ClockTime selfTo_ GUARDED_BY(lock_.settingsLock);
    SiteList allowed_ GUARDED_BY(lock_.settingsLock);
    SiteList banned_ GUARDED_BY(lock_.settingsLock);
    bool passwordEnable_ GUARDED_BY(lock_.settingsLock) = false;
    std::string passwordText_ GUARDED_BY(lock_.settingsLock);
    // Whether the fields hold a successfully loaded document. Without one the schedule
    // timer must not switch the filter on with stale or half-cleared settings.
    bool loaded_ GUARDED_BY(lock_.settingsLock) = false;
    std::atomic<bool> active_{false};
};

}  // namespace filter
