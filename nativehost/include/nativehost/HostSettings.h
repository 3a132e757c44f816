// What the browser extension needs of the settings document to decide as the filter does,
// read from the configured document exactly as the filter reads it: the same location
// (LoadConfigured), the same elements in the same order, each site list only in the mode
// that uses it, and the same failures (which leave nothing restricted).
//
// The extension receives it as one text, the payload, cut into chunks that each fit in a
// native message:
//   line 1: a flat JSON object with the switches, the two schedules, whether the start-up
//           password is asked and how many hosts each list has, e.g.
//           {"format":2,"loaded":true,"error":"","mode":0,"banners":true,"popup":true,
//            "disbanned":true,"ieMode":1,"ieFromHour":9,"ieFromMin":0,"ieToHour":17,
//            "ieToMin":0,"selfMode":0,"selfFromHour":0,"selfFromMin":0,"selfToHour":0,
//            "selfToMin":0,"password":false,"allowed":0,"allowedBytes":0,"banned":2,
//            "bannedBytes":31}
//           (the Bytes members: the hosts' total length, so the lists are sized at once)
//   then one line per host of the Allowed list, then one per host of the Banned list.
// A list's hosts are the ASCII hosts its names match (ListedHost.h), in lower case as
// browsers write hosts; a name that no ASCII host matches is left out, and so is a host of
// 260 or more characters, which no request can name. The lines carry each host's text
// reversed ("net.example.ads" for ads.example.net), sorted and once each, and every line
// is one character for the length of the prefix it shares with the line before ('0' for
// none, up to 'z'-3 for 77), then the rest: hosts of one domain sort together and share
// most of their text, so a browser reads about a third of the bytes (the browsers read a
// native host slowly: some 40 ms per MB in Chromium). The stored password never leaves this
// program: the extension asks whether a typed one matches.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace config {
class ConfigDocument;
}

namespace nativehost {

// A list's hosts as the payload carries them: one a line, in one text.
class HostList {
public:
    void Add(std::string_view host) {
        text_.append(host);
        text_.push_back('\n');
        ++count_;
    }
    // Adds the ASCII host a listed name matches, in lower case; false when there is none.
    bool AddListedName(std::string_view name);
    const std::string& Text() const { return text_; }
    std::size_t Count() const { return count_; }
    std::vector<std::string> Hosts() const;

private:
    std::string text_;
    std::size_t count_ = 0;
};

// The longest host a request can name (the filter's parser holds 260 characters with the
// NUL), and the shared prefix lengths the payload writes: '0' + k for k up to 77.
inline constexpr std::size_t kMaxHostLength = 259;
inline constexpr char kSharedPrefixDigit = '0';
inline constexpr std::size_t kMaxSharedPrefix = 77;

struct ScheduleTime {
    std::int32_t hour = 0;
    std::int32_t minute = 0;
};

struct HostSettings {
    bool loaded = false;
    std::string error;  // why not, for the user and the log
    std::int32_t mode = 0;
    bool banners = false;
    bool popup = false;
    bool disbanned = false;
    std::int32_t ieMode = 0;
    ScheduleTime ieFrom, ieTo;
    std::int32_t selfMode = 0;
    ScheduleTime selfFrom, selfTo;
    bool passwordEnable = false;
    std::string passwordText;  // the stored form; never sent
    // The lists as the filter loads them (empty when its mode does not use them), as
    // ASCII hosts in lower case.
    HostList allowed;
    HostList banned;

    // Whether the browser asks for the password at its start, as the filter's gate decides.
    bool AsksPassword() const { return passwordEnable && !passwordText.empty(); }
};

// Reads a loaded document. `previousPassword` is the stored password of the last load:
// a document without Palisar/general/password/text keeps it, as the filter's snapshot
// does. Fails as the filter's load fails (a list element missing, a site without a name).
platform::Result<HostSettings> ReadHostSettings(const config::ConfigDocument& document,
                                                const std::string& previousPassword);

// Loads the configured document and reads it; a failure gives settings with loaded false
// and the cause in `error`, which restrict nothing.
HostSettings LoadConfiguredSettings(const std::string& previousPassword);

// The payload the extension receives (see above).
std::string SettingsPayload(const HostSettings& settings);
// A list's lines of the payload back as hosts (for the tests).
std::vector<std::string> DecodeList(const std::vector<std::string>& lines);

// The payload as native messages of one generation, each at most maxMessage bytes:
//   {"type":"settings","generation":G,"chunk":I,"chunks":N,"data":"<lines>"}
// Every chunk holds whole lines. Fails only when a single line cannot fit a message.
platform::Result<std::vector<std::string>> SettingsMessages(std::int64_t generation,
                                                            const std::string& payload,
                                                            std::size_t maxMessage);

}  // namespace nativehost
