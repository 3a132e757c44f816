// The filter's snapshot of the settings document: the switches, the two schedules, the
// start-up password and the two site lists. The filter never reads the document while it
// decides; it asks this snapshot. One per browser process, embedded in the filter object.
//
// Locking: the settings lock guards the fields and the lists; it is the innermost of the
// filter's locks and nothing is taken while it is held. `active`, `banners` and `popup` are
// atomic words read without it (`active` first, so an inactive filter, also one that is
// loading, never waits). Callers that already hold the filter's outer locks take the
// settings lock in their own body (MutexLock on Lock()) and call the ...Locked forms, so the
// compiler sees the whole order in one function.
//
// Loading: one load at a time (the load lock; a later load waits and then wins). A load
// clears the settings (the filter inactive, the lists empty), reads and validates the
// document and builds the new lists with no settings lock held, then takes the lock only
// to move them in, and at last updates the activity. So a remote fetch never holds up a
// decision, and a query that passed the `active` check just before a load began finds the
// cleared state, which restricts nothing, instead of half a load.
#pragma once

#include "filter/LocalTime.h"
#include "filter/LockOrder.h"
#include "filter/SiteList.h"
#include "filter/UrlHost.h"
#include "platform/Result.h"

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

    // Reads the configured document. Fails with the cause when the document is missing or
    // invalid or a list cannot be read, and then both lists are empty and the filter is
    // inactive.
    platform::Result<void> LoadSettings() EXCLUDES(loadLock_.loadLock, lock_.settingsLock);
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
    Mutex& LoadLock() const RETURN_CAPABILITY(loadLock_.loadLock) { return loadLock_.loadLock; }
    // For callers holding outer locks; only meaningful while IsActive(). A host taken by the
    // URL scan, with its facts (the lookup uses its hash).
    bool IsHostAllowedLocked(const HostBuffer& host) const REQUIRES(lock_.settingsLock);

    bool PasswordEnable() const EXCLUDES(lock_.settingsLock);
    std::string PasswordText() const EXCLUDES(lock_.settingsLock);

    // For tests and benchmarks: the lists as loaded.
    std::size_t AllowedCount() const EXCLUDES(lock_.settingsLock);
    std::size_t BannedCount() const EXCLUDES(lock_.settingsLock);
    std::size_t ListHeapBytes() const EXCLUDES(lock_.settingsLock);

private:
    struct Loaded;

    static bool NowInside(ClockTime from, ClockTime to);
    // `facts` from the URL scan, or null to have the list find them.
    bool IsListedHostAllowedLocked(std::string_view host, const HostFacts* facts) const
        REQUIRES(lock_.settingsLock);

    mutable LoadLockLevel loadLock_;
    mutable SettingsLockLevel lock_;
    std::int32_t mode_ GUARDED_BY(lock_.settingsLock) = 0;
    // Written under the lock, read without it once `active` said the filter is on.
    std::atomic<bool> banners_{false};
    std::atomic<bool> popup_{false};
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
    // timer must not switch the filter on with stale or half-cleared settings, and a query
    // that reaches the lists finds nothing restricted.
    bool loaded_ GUARDED_BY(lock_.settingsLock) = false;
    std::atomic<bool> active_{false};
};

}  // namespace filter
