#include "filter/FilterSettings.h"

#include "config/ConfigDocument.h"
#include "filter/UrlHost.h"
#include "platform/TextCase.h"

#include <memory>

namespace filter {
namespace {

// Hour first, then minute, as unsigned numbers.
std::uint64_t Minutes(std::uint32_t hour, std::uint32_t minute) {
    return (std::uint64_t{hour} << 32) | minute;
}
std::uint64_t Minutes(ClockTime t) {
    return Minutes(static_cast<std::uint32_t>(t.hour), static_cast<std::uint32_t>(t.minute));
}

bool ReadList(const config::ConfigDocument& document, const char* path, SiteList& list) {
    const platform::XmlNode node = document.Document().SelectSingleNode(path);
    if (!node) return false;
    std::string upper;
    for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        const std::string_view name = child.Name();
        if (name.empty()) return false;
        upper.assign(name);
        platform::UpperCaseInPlace(upper);
        list.Append(upper);
    }
    list.Sort();
    return true;
}

}  // namespace

bool FilterSettings::NowInside(ClockTime from, ClockTime to) {
    const TimeOfDay now = CurrentTimeOfDay();
    return IsInInterval(now.hour, now.minute, from, to);
}

FilterSettings::~FilterSettings() { ClearSettings(); }

void FilterSettings::ClearSettings() {
    MutexLock lock(lock_.settingsLock);
    allowed_.Clear();
    banned_.Clear();
    loaded_ = false;
    active_.store(false, std::memory_order_release);
}

bool FilterSettings::LoadSettings() {
    ClearSettings();
    // Outlives the lock: freeing a large document need not block the readers.
    std::unique_ptr<config::ConfigDocument> document;
    {
        MutexLock lock(lock_.settingsLock);
        document = std::make_unique<config::ConfigDocument>();
        if (!document->LoadConfigured()) return false;
        mode_ = document->GetInt("Palisar/general/mode");
        banners_ = document->GetBool("Palisar/general/banners");
        popup_ = document->GetBool("Palisar/general/popup");
        disbanned_ = document->GetBool("Palisar/general/disbanned");
        ieMode_ = document->GetInt("Palisar/schedule/ie/mode");
        selfMode_ = document->GetInt("Palisar/schedule/self/mode");
        ieFrom_.hour = document->GetInt("Palisar/schedule/ie/interval/from/Hour");
        ieFrom_.minute = document->GetInt("Palisar/schedule/ie/interval/from/Min");
        ieTo_.hour = document->GetInt("Palisar/schedule/ie/interval/to/Hour");
        ieTo_.minute = document->GetInt("Palisar/schedule/ie/interval/to/Min");
        selfFrom_.hour = document->GetInt("Palisar/schedule/self/interval/from/Hour");
        selfFrom_.minute = document->GetInt("Palisar/schedule/self/interval/from/Min");
        selfTo_.hour = document->GetInt("Palisar/schedule/self/interval/to/Hour");
        selfTo_.minute = document->GetInt("Palisar/schedule/self/interval/to/Min");
        bool listsRead = true;
        if (mode_ == config::OnlyAllowedSites)
            listsRead = ReadList(*document, config::kAllowedListPath, allowed_);
        if (listsRead && disbanned_ && mode_ == config::VisualMode)
            listsRead = ReadList(*document, config::kBannedListPath, banned_);
        if (!listsRead) {
            // A failed load restricts nothing and keeps no half list.
            allowed_.Clear();
            banned_.Clear();
            return false;
        }
        passwordEnable_ = document->GetBool("Palisar/general/password/enable");
        document->GetText("Palisar/general/password/text", passwordText_);
        loaded_ = true;
    }
    UpdateFilterActivity();
    return true;
}

bool FilterSettings::IsHostAllowedLocked(std::string_view host) const {
    if (mode_ == config::OnlyAllowedSites) return allowed_.Contains(host);
    if (disbanned_) return !banned_.Contains(host);
    return true;
}

bool FilterSettings::IsHostAllowed(std::string_view host) const {
    if (!IsActive()) return true;
    MutexLock lock(lock_.settingsLock);
    return IsHostAllowedLocked(host);
}

bool FilterSettings::IsPopupBlockingOn() const {
    if (!IsActive()) return false;
    MutexLock lock(lock_.settingsLock);
    return popup_;
}

bool FilterSettings::IsBannerBlockingOn() const {
    if (!IsActive()) return false;
    MutexLock lock(lock_.settingsLock);
    return banners_;
}

bool FilterSettings::IsInInterval(std::uint32_t hour, std::uint32_t minute, ClockTime from,
                                  ClockTime to) {
    const std::uint64_t now = Minutes(hour, minute);
    const std::uint64_t start = Minutes(from);
    const std::uint64_t end = Minutes(to);
    if (end >= start) return start <= now && now <= end;
    return now <= end || now >= start;
}

bool FilterSettings::IsBrowserAllowedNow() const {
    if (!IsActive()) return true;
    MutexLock lock(lock_.settingsLock);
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
