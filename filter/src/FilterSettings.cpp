#include "filter/FilterSettings.h"

#include "config/ConfigDocument.h"
#include "platform/TextCase.h"

#include <malloc.h>

#include <memory>
#include <thread>

namespace filter {
namespace {

// A time of day as one number that orders like the rule's comparison: hour first, then
// minute, both as unsigned numbers (so neither is range-checked).
std::uint64_t TimeOrderKey(std::uint32_t hour, std::uint32_t minute) {
    return (std::uint64_t{hour} << 32) | minute;
}
std::uint64_t TimeOrderKey(ClockTime t) {
    return TimeOrderKey(static_cast<std::uint32_t>(t.hour), static_cast<std::uint32_t>(t.minute));
}

}  // namespace

// Everything a load reads, gathered with no lock held and moved in at once.
struct FilterSettings::Loaded {
    std::int32_t mode = 0;
    bool banners = false;
    bool popup = false;
    bool disbanned = false;
    std::int32_t ieMode = 0;
    std::int32_t selfMode = 0;
    ClockTime ieFrom, ieTo, selfFrom, selfTo;
    bool passwordEnable = false;
    std::string passwordText;
    bool hasPasswordText = false;
};

// One pass over the list's elements: each name is upper-cased, hashed and staged as it is
// read; the list is built from the staged names at the end, in memory kept from before.
platform::Result<void> FilterSettings::ReadList(const config::ConfigDocument& document,
                                                const char* path, HostNameSet& list) {
    const platform::XmlNode node = document.Document().SelectSingleNode(path);
    if (!node)
        return platform::Unexpected(platform::ErrorKind::Invalid,
                                    std::string("missing element ") + path);
    HostNameSet::Builder builder(&spare_);
    for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        const std::string_view name = child.Name();
        if (name.empty())
            return platform::Unexpected(platform::ErrorKind::Invalid,
                                        std::string("a site of ") + path + " has no name");
        builder.Add(name);
    }
    list = builder.Build();
    return platform::Ok();
}

bool FilterSettings::NowInside(ClockTime from, ClockTime to) {
    const TimeOfDay now = CurrentTimeOfDay();
    return IsInInterval(now.hour, now.minute, from, to);
}

FilterSettings::~FilterSettings() {
    ClearSettings();
    delete rules_.load(std::memory_order_acquire);
}

void FilterSettings::ReleaseSpareMemory() {
    MutexLock loading(loadLock_.loadLock);
    spare_.Release();
    // What the last document took on the heap, too.
    malloc_trim(0);
}

std::size_t FilterSettings::SpareBytes() const {
    MutexLock loading(loadLock_.loadLock);
    return spare_.Bytes();
}

void FilterSettings::ReplaceRules(std::unique_ptr<HostRules> rules) {
    HostRules* previous;
    {
        MutexLock lock(lock_.settingsLock);
        loaded_ = rules->loaded;
        // Cleared rules and an inactive filter go together: no timer tick in between may
        // switch the filter on again with the rules about to go.
        if (!loaded_) active_.store(false, std::memory_order_release);
        const PackedNameTable::Place place =
            rules->deciding ? rules->deciding->TablePlace() : PackedNameTable::Place{};
        prefetchMemory_.store(place.memory, std::memory_order_relaxed);
        prefetchFilterBlocks_.store(place.filterBlocks, std::memory_order_relaxed);
        prefetchBuckets_.store(place.buckets, std::memory_order_relaxed);
        previous = rules_.exchange(rules.release(), std::memory_order_seq_cst);
    }
    // Readers hold rules for the length of one lookup; the old lists are freed outside the
    // lock once the last of them is done: every navigation that read them did so under the
    // navigation lock, and every other reader announced them in a hazard slot.
    if (navigationLock_) MutexLock navigations(navigationLock_->filterLock);
    while (ruleReaders_.Holds(previous)) std::this_thread::yield();
    previous->allowed.GiveMemoryTo(spare_);
    previous->banned.GiveMemoryTo(spare_);
    delete previous;
}

// Cleared rules restrict nothing: no list, and not loaded.
void FilterSettings::ClearSettingsLoading() { ReplaceRules(std::make_unique<HostRules>()); }

void FilterSettings::ClearSettings() {
    MutexLock loading(loadLock_.loadLock);
    ClearSettingsLoading();
}

platform::Result<void> FilterSettings::LoadSettings() {
    // One load at a time: two that overlapped could both clear before either filled and
    // leave a mix of their documents, or an earlier slow one could overwrite a later one.
    MutexLock loading(loadLock_.loadLock);
    ClearSettingsLoading();

    // The document is read, validated and walked with no settings lock held: a remote
    // location may take the fetch's whole time bound, and no decision may wait for it.
    platform::Result<void> result;
    {
        auto document = std::make_unique<config::ConfigDocument>();
        Loaded next;
        auto rules = std::make_unique<HostRules>();
        // The document says why it could not be loaded (no location, a fetch or parse
        // error, a missing element).
        result = document->LoadConfigured();
        if (result) {
            next.mode = document->GetInt("Palisar/general/mode");
            next.banners = document->GetBool("Palisar/general/banners");
            next.popup = document->GetBool("Palisar/general/popup");
            next.disbanned = document->GetBool("Palisar/general/disbanned");
            next.ieMode = document->GetInt("Palisar/schedule/ie/mode");
            next.selfMode = document->GetInt("Palisar/schedule/self/mode");
            next.ieFrom.hour = document->GetInt("Palisar/schedule/ie/interval/from/Hour");
            next.ieFrom.minute = document->GetInt("Palisar/schedule/ie/interval/from/Min");
            next.ieTo.hour = document->GetInt("Palisar/schedule/ie/interval/to/Hour");
            next.ieTo.minute = document->GetInt("Palisar/schedule/ie/interval/to/Min");
            next.selfFrom.hour = document->GetInt("Palisar/schedule/self/interval/from/Hour");
            next.selfFrom.minute = document->GetInt("Palisar/schedule/self/interval/from/Min");
            next.selfTo.hour = document->GetInt("Palisar/schedule/self/interval/to/Hour");
            next.selfTo.minute = document->GetInt("Palisar/schedule/self/interval/to/Min");
            if (next.mode == config::OnlyAllowedSites)
                result = ReadList(*document, config::kAllowedListPath, rules->allowed);
            if (result && next.disbanned && next.mode == config::VisualMode)
                result = ReadList(*document, config::kBannedListPath, rules->banned);
        }
        if (result) {
            next.passwordEnable = document->GetBool("Palisar/general/password/enable");
            next.hasPasswordText =
                document->GetText("Palisar/general/password/text", next.passwordText);
            // A failed load restricts nothing and keeps no half list: nothing is moved in.
            {
                MutexLock lock(lock_.settingsLock);
                banners_.store(next.banners, std::memory_order_release);
                popup_.store(next.popup, std::memory_order_release);
                ieMode_ = next.ieMode;
                selfMode_ = next.selfMode;
                ieFrom_ = next.ieFrom;
                ieTo_ = next.ieTo;
                selfFrom_ = next.selfFrom;
                selfTo_ = next.selfTo;
                passwordEnable_ = next.passwordEnable;
                // A missing text leaves the previous one, as the document's getter does.
                if (next.hasPasswordText) passwordText_.swap(next.passwordText);
            }
            rules->loaded = true;
            rules->mode = next.mode;
            rules->disbanned = next.disbanned;
            rules->Decide();
            ReplaceRules(std::move(rules));
        }
        if (result) UpdateFilterActivity();
    }
    // The document is gone; its heap is kept for the next load (ReleaseSpareMemory).
    return result;
}

void FilterSettings::HostRules::Decide() {
    // Cleared and not loaded again (a load under way, or a failed one): nothing restricted.
    deciding = nullptr;
    if (!loaded) return;
    if (mode == config::OnlyAllowedSites) {
        deciding = &allowed;
        listedAllows = true;
    } else if (disbanned) {
        deciding = &banned;
        listedAllows = false;
    }
}

bool FilterSettings::IsScannedHostAllowed(const HostBuffer& host) const {
    const auto rules = ruleReaders_.Protect(rules_);
    return rules->IsAllowed(host);
}

bool FilterSettings::IsHostAllowed(std::string_view host) const {
    if (!IsActive()) return true;
    const auto rules = ruleReaders_.Protect(rules_);
    return rules->IsAllowed(host);
}

bool FilterSettings::IsPopupBlockingOn() const {
    return IsActive() && popup_.load(std::memory_order_acquire);
}

bool FilterSettings::IsBannerBlockingOn() const {
    return IsActive() && banners_.load(std::memory_order_acquire);
}

bool FilterSettings::IsInInterval(std::uint32_t hour, std::uint32_t minute, ClockTime from,
                                  ClockTime to) {
    const std::uint64_t now = TimeOrderKey(hour, minute);
    const std::uint64_t start = TimeOrderKey(from);
    const std::uint64_t end = TimeOrderKey(to);
    if (end >= start) return start <= now && now <= end;
    return now <= end || now >= start;
}

bool FilterSettings::IsBrowserAllowedNow() const {
    if (!IsActive()) return true;
    MutexLock lock(lock_.settingsLock);
    if (!loaded_) return true;  // cleared by a load that began after the check above
    if (ieMode_ == config::EnableAlways) return true;
    if (ieMode_ == config::DisableAlways) return false;
    return !NowInside(ieFrom_, ieTo_);
}

void FilterSettings::UpdateFilterActivity() {
    MutexLock lock(lock_.settingsLock);
    bool active;
    if (!loaded_ || selfMode_ == config::DisableAlways)
        active = false;  // also with no settings, or a load under way: restrict nothing
    else if (selfMode_ == config::EnableAlways)
        active = true;
    else
        active = !NowInside(selfFrom_, selfTo_);
    active_.store(active, std::memory_order_release);
}

bool FilterSettings::PasswordEnable() const {
    MutexLock lock(lock_.settingsLock);
    return passwordEnable_;
}

std::string FilterSettings::PasswordText() const {
    MutexLock lock(lock_.settingsLock);
    return passwordText_;
}

// Under the settings lock the rules cannot be replaced, so no hazard slot is needed.
std::size_t FilterSettings::AllowedCount() const {
    MutexLock lock(lock_.settingsLock);
    return rules_.load(std::memory_order_acquire)->allowed.Size();
}

std::size_t FilterSettings::BannedCount() const {
    MutexLock lock(lock_.settingsLock);
    return rules_.load(std::memory_order_acquire)->banned.Size();
}

std::size_t FilterSettings::ListHeapBytes() const {
    MutexLock lock(lock_.settingsLock);
    const HostRules& rules = *rules_.load(std::memory_order_acquire);
    return rules.allowed.HeapBytes() + rules.banned.HeapBytes();
}

}  // namespace filter
