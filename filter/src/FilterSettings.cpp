#include "filter/FilterSettings.h"

#include "config/ConfigDocument.h"
#include "platform/TextCase.h"

#include <malloc.h>

#include <memory>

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

platform::Result<void> ReadList(const config::ConfigDocument& document, const char* path,
                                SiteList& list) {
    const platform::XmlNode node = document.Document().SelectSingleNode(path);
    if (!node)
        return platform::Unexpected(platform::ErrorKind::Invalid,
                                    std::string("missing element ") + path);
    std::string upper;
    for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        const std::string_view name = child.Name();
        if (name.empty())
            return platform::Unexpected(platform::ErrorKind::Invalid,
                                        std::string("a site of ") + path + " has no name");
        upper.assign(name);
        platform::UpperCaseInPlace(upper);
        list.Append(upper);
    }
    list.Sort();
    return platform::Ok();
}

// Why the configured document could not be loaded.
platform::Result<void> LoadConfigured(config::ConfigDocument& document) {
    if (document.LoadConfigured()) return platform::Ok();
    return platform::Unexpected(platform::ErrorKind::NotFound,
                                "no valid settings document at the configured location");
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
    SiteList allowed, banned;
    bool passwordEnable = false;
    std::string passwordText;
    bool hasPasswordText = false;
};

bool FilterSettings::NowInside(ClockTime from, ClockTime to) {
    const TimeOfDay now = CurrentTimeOfDay();
    return IsInInterval(now.hour, now.minute, from, to);
}

FilterSettings::~FilterSettings() { ClearSettings(); }

void FilterSettings::ClearSettings() {
    SiteList allowed;
    SiteList banned;
    {
        MutexLock lock(lock_.settingsLock);
        allowed_.Swap(allowed);
        banned_.Swap(banned);
        loaded_ = false;
        active_.store(false, std::memory_order_release);
    }
    // The old lists are freed here, outside the lock.
}

platform::Result<void> FilterSettings::LoadSettings() {
    // One load at a time: two that overlapped could both clear before either filled and
    // leave a mix of their documents, or an earlier slow one could overwrite a later one.
    MutexLock loading(loadLock_.loadLock);
    ClearSettings();

    // The document is read, validated and walked with no settings lock held: a remote
    // location may take the fetch's whole time bound, and no decision may wait for it.
    platform::Result<void> result;
    {
        auto document = std::make_unique<config::ConfigDocument>();
        Loaded next;
        result = LoadConfigured(*document);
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
                result = ReadList(*document, config::kAllowedListPath, next.allowed);
            if (result && next.disbanned && next.mode == config::VisualMode)
                result = ReadList(*document, config::kBannedListPath, next.banned);
        }
        if (result) {
            next.passwordEnable = document->GetBool("Palisar/general/password/enable");
            next.hasPasswordText =
                document->GetText("Palisar/general/password/text", next.passwordText);
            // A failed load restricts nothing and keeps no half list: nothing is moved in.
            MutexLock lock(lock_.settingsLock);
            mode_ = next.mode;
            banners_.store(next.banners, std::memory_order_release);
            popup_.store(next.popup, std::memory_order_release);
            disbanned_ = next.disbanned;
            ieMode_ = next.ieMode;
            selfMode_ = next.selfMode;
            ieFrom_ = next.ieFrom;
            ieTo_ = next.ieTo;
            selfFrom_ = next.selfFrom;
            selfTo_ = next.selfTo;
            allowed_.Swap(next.allowed);
            banned_.Swap(next.banned);
            passwordEnable_ = next.passwordEnable;
            // A missing text leaves the previous one, as the document's getter does.
            if (next.hasPasswordText) passwordText_.swap(next.passwordText);
            loaded_ = true;
        }
        if (result) UpdateFilterActivity();
    }
    // The document is gone: give its memory back to the system instead of keeping the
    // heap at its high-water mark for the life of the browser process.
    malloc_trim(0);
    return result;
}

bool FilterSettings::IsListedHostAllowedLocked(std::string_view host,
                                               const HostFacts* facts) const {
    // Cleared and not loaded again (a load under way, or a failed one): nothing restricted.
    if (!loaded_) return true;
    const auto listed = [&](const SiteList& list) {
        return facts ? list.Contains(host, facts->ascii, facts->hash) : list.Contains(host);
    };
    if (mode_ == config::OnlyAllowedSites) return listed(allowed_);
    if (disbanned_) return !listed(banned_);
    return true;
}

bool FilterSettings::IsHostAllowedLocked(const HostBuffer& host) const {
    return IsListedHostAllowedLocked(host.View(), &host.facts);
}

bool FilterSettings::IsHostAllowed(std::string_view host) const {
    if (!IsActive()) return true;
    MutexLock lock(lock_.settingsLock);
    return IsListedHostAllowedLocked(host, nullptr);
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

std::size_t FilterSettings::AllowedCount() const {
    MutexLock lock(lock_.settingsLock);
    return allowed_.Size();
}

std::size_t FilterSettings::BannedCount() const {
    MutexLock lock(lock_.settingsLock);
    return banned_.Size();
}

std::size_t FilterSettings::ListHeapBytes() const {
    MutexLock lock(lock_.settingsLock);
    return allowed_.HeapBytes() + banned_.HeapBytes();
}

}  // namespace filter
