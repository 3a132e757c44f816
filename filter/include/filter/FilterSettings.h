// The filter's snapshot of the settings document: the switches, the two schedules, the
// start-up password and the two site lists. The filter never reads the document while it
// decides; it asks this snapshot. One per browser process, embedded in the filter object.
//
// Locking: the settings lock guards the fields; it is the innermost of the filter's locks
// (LockOrder.h) and nothing is taken while it is held. `active`, `banners` and `popup` are
// atomic words read without it (`active` first, so an inactive filter, also one that is
// loading, never waits). The host rules (mode, disbanned, the two lists) are one immutable
// object, published through an atomic pointer and read through a hazard slot
// (HazardSlots.h), so a host decision takes no lock at all; a writer replaces them under the
// settings lock and frees the old ones once no reader holds them.
// A navigation, which holds the filter object's filter lock anyway, reads them under that
// lock instead (the navigation lock): a writer takes it once after replacing the rules and
// before freeing the old ones, so no reader under it can still hold them.
//
// Loading: one load at a time (the load lock; a later load waits and then wins). A load
// clears the settings (the filter inactive, the lists empty), reads and validates the
// document and builds the new lists with no settings lock held, then takes the lock only
// to move them in, and at last updates the activity. So a remote fetch never holds up a
// decision, and a query that passed the `active` check just before a load began finds the
// cleared rules, which restrict nothing, instead of half a load.
//
// Memory: a load keeps what it used for the next one (the replaced lists' memory, its
// staging, and the heap the document took, which is not trimmed), because loads come in
// runs (each save in the editor is one) and a load into fresh pages spends much of its time
// in the kernel faulting and zeroing them, while the filter restricts nothing. Whoever
// owns the object gives it all back with ReleaseSpareMemory once loads have stopped for a
// while (the reload thread does).
//
// The hosts the lists hold: each name of the document upper-cased (ASCII letters by their
// capitals, others by the system's upper-casing); a lookup compares a host, upper-cased the
// same way, with each name exactly under the case-insensitive comparison.
#pragma once

#include "filter/HazardSlots.h"
#include "filter/LocalTime.h"
#include "filter/LockOrder.h"
#include "filter/HostNameSet.h"
#include "filter/SpareMemory.h"
#include "filter/UrlHost.h"
#include "platform/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace config {
class ConfigDocument;
}

namespace filter {

struct ClockTime {
    std::int32_t hour = 0;
    std::int32_t minute = 0;
};

class FilterSettings {
public:
    FilterSettings() = default;
    // `navigationLock` is the lock under which navigations look hosts up
    // (IsScannedHostAllowedUnderNavigationLock); it must outlive this object.
    explicit FilterSettings(FilterLockLevel& navigationLock) : navigationLock_(&navigationLock) {}
    virtual ~FilterSettings();
    FilterSettings(const FilterSettings&) = delete;
    FilterSettings& operator=(const FilterSettings&) = delete;

    // Reads the configured document. Fails with the cause when the document is missing or
    // invalid or a list cannot be read, and then both lists are empty and the filter is
    // inactive.
    platform::Result<void> LoadSettings() EXCLUDES(loadLock_.loadLock, lock_.settingsLock);
    void ClearSettings() EXCLUDES(loadLock_.loadLock, lock_.settingsLock);
    // Gives the memory kept for the next load back to the system (see above).
    void ReleaseSpareMemory() EXCLUDES(loadLock_.loadLock);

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
    // A host taken by the URL scan, with its facts (the lookup uses its hash); only
    // meaningful while IsActive(). Takes no lock.
    bool IsScannedHostAllowed(const HostBuffer& host) const;
    // The same for a caller that holds the navigation lock given at construction: no
    // hazard slot is taken.
    bool IsScannedHostAllowedUnderNavigationLock(const HostBuffer& host) const {
        return rules_.load(std::memory_order_acquire)->IsAllowed(host);
    }
    // Starts fetching the memory a lookup of the host will read, so that it arrives while
    // the caller takes its lock. Takes no lock and holds nothing: it works from a note of
    // where the current table lies, and a note gone stale fetches a line for nothing.
    void PrefetchLookup(const HostBuffer& host) const {
        if (host.facts.ascii)
            PackedNameTable::Prefetch(
                PackedNameTable::Place{prefetchMemory_.load(std::memory_order_relaxed),
                                       prefetchFilterBlocks_.load(std::memory_order_relaxed),
                                       prefetchBuckets_.load(std::memory_order_relaxed)},
                host.facts.hash);
    }

    bool PasswordEnable() const EXCLUDES(lock_.settingsLock);
    std::string PasswordText() const EXCLUDES(lock_.settingsLock);

    // For tests and benchmarks: the lists as loaded, and the memory kept for the next load.
    std::size_t AllowedCount() const EXCLUDES(lock_.settingsLock);
    std::size_t BannedCount() const EXCLUDES(lock_.settingsLock);
    std::size_t ListHeapBytes() const EXCLUDES(lock_.settingsLock);
    std::size_t SpareBytes() const EXCLUDES(loadLock_.loadLock);

private:
    struct Loaded;
    // What decides a host, replaced whole.
    struct HostRules {
        bool loaded = false;  // cleared and not loaded again: nothing restricted
        std::int32_t mode = 0;
        bool disbanned = false;
        HostNameSet allowed;
        HostNameSet banned;
        // The list a host is looked up in (null when none is: nothing restricted), and
        // whether being listed there allows it; set by Decide once the rest is filled.
        const HostNameSet* deciding = nullptr;
        bool listedAllows = false;

        void Decide();
        template <class Host>
        bool IsAllowed(const Host& host) const {
            return !deciding || deciding->Contains(host) == listedAllows;
        }
    };
    // Publishes new rules under the settings lock; the old ones go once no reader holds them,
    // their lists' memory to the spare memory.
    void ReplaceRules(std::unique_ptr<HostRules> rules) REQUIRES(loadLock_.loadLock)
        EXCLUDES(lock_.settingsLock, navigationLock_->filterLock);
    void ClearSettingsLoading() REQUIRES(loadLock_.loadLock) EXCLUDES(lock_.settingsLock);
    platform::Result<void> ReadList(const config::ConfigDocument& document, const char* path,
                                    HostNameSet& list) REQUIRES(loadLock_.loadLock);

    static bool NowInside(ClockTime from, ClockTime to);

    mutable LoadLockLevel loadLock_;
    mutable SettingsLockLevel lock_;
    // Written under the lock, read without it once `active` said the filter is on.
    std::atomic<bool> banners_{false};
    std::atomic<bool> popup_{false};
    std::int32_t ieMode_ GUARDED_BY(lock_.settingsLock) = 0;
    ClockTime ieFrom_ GUARDED_BY(lock_.settingsLock);
    ClockTime ieTo_ GUARDED_BY(lock_.settingsLock);
    std::int32_t selfMode_ GUARDED_BY(lock_.settingsLock) = 0;
    ClockTime selfFrom_ GUARDED_BY(lock_.settingsLock);
    ClockTime selfTo_ GUARDED_BY(lock_.settingsLock);
    // Never null; replaced only under the settings lock, so a holder of the lock may read
    // the current rules without a hazard slot.
    std::atomic<HostRules*> rules_{new HostRules()};
    HazardSlots<HostRules> ruleReaders_;
    FilterLockLevel* navigationLock_ = nullptr;
    // Where the deciding list's table lies, for PrefetchLookup only: never read through.
    std::atomic<const char*> prefetchMemory_{nullptr};
    std::atomic<std::size_t> prefetchFilterBlocks_{0};
    std::atomic<std::size_t> prefetchBuckets_{0};
    SpareMemory spare_ GUARDED_BY(loadLock_.loadLock);
    bool passwordEnable_ GUARDED_BY(lock_.settingsLock) = false;
    std::string passwordText_ GUARDED_BY(lock_.settingsLock);
    // Whether the fields hold a successfully loaded document. Without one the schedule
    // timer must not switch the filter on with stale or half-cleared settings, and a query
    // that reaches the lists finds nothing restricted.
    bool loaded_ GUARDED_BY(lock_.settingsLock) = false;
    std::atomic<bool> active_{false};
};

}  // namespace filter
