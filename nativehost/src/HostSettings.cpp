#include "nativehost/HostSettings.h"

#include "config/ConfigDocument.h"
#include "filter/ListedHost.h"
#include "nativehost/JsonMessage.h"

#include <algorithm>

namespace nativehost {
namespace {

// The list's names, each as the ASCII host it matches; fails as the filter's reading does.
platform::Result<void> ReadList(const config::ConfigDocument& document, const char* path,
                                HostList& hosts) {
    const platform::XmlNode node = document.Document().SelectSingleNode(path);
    if (!node)
        return platform::Unexpected(platform::ErrorKind::Invalid,
                                    std::string("missing element ") + path);
    for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        const std::string_view name = child.Name();
        if (name.empty())
            return platform::Unexpected(platform::ErrorKind::Invalid,
                                        std::string("a site of ") + path + " has no name");
        hosts.AddListedName(name);
    }
    return platform::Ok();
}

}  // namespace

bool HostList::AddListedName(std::string_view name) {
    const std::size_t start = text_.size();
    if (!filter::AppendAsciiHostOfListedName(name, text_)) return false;
    // Browsers write hosts in lower case.
    for (std::size_t i = start; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c >= 'A' && c <= 'Z') text_[i] = static_cast<char>(c + 0x20);
    }
    text_.push_back('\n');
    ++count_;
    return true;
}

std::vector<std::string> DecodeList(const std::vector<std::string>& lines) {
    std::vector<std::string> hosts;
    std::string previous;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        const auto shared = static_cast<std::size_t>(line[0] - kSharedPrefixDigit);
        std::string host = previous.substr(0, shared) + line.substr(1);
        previous = host;
        std::reverse(host.begin(), host.end());
        hosts.push_back(std::move(host));
    }
    return hosts;
}

std::vector<std::string> HostList::Hosts() const {
    std::vector<std::string> hosts;
    for (std::size_t at = 0; at < text_.size();) {
        const std::size_t end = text_.find('\n', at);
        hosts.push_back(text_.substr(at, end - at));
        at = end + 1;
    }
    return hosts;
}

platform::Result<HostSettings> ReadHostSettings(const config::ConfigDocument& document,
                                                const std::string& previousPassword) {
    HostSettings s;
    // The filter's order of reading.
    s.mode = document.GetInt("Palisar/general/mode");
    s.banners = document.GetBool("Palisar/general/banners");
    s.popup = document.GetBool("Palisar/general/popup");
    s.disbanned = document.GetBool("Palisar/general/disbanned");
    s.ieMode = document.GetInt("Palisar/schedule/ie/mode");
    s.selfMode = document.GetInt("Palisar/schedule/self/mode");
    s.ieFrom.hour = document.GetInt("Palisar/schedule/ie/interval/from/Hour");
    s.ieFrom.minute = document.GetInt("Palisar/schedule/ie/interval/from/Min");
    s.ieTo.hour = document.GetInt("Palisar/schedule/ie/interval/to/Hour");
    s.ieTo.minute = document.GetInt("Palisar/schedule/ie/interval/to/Min");
    s.selfFrom.hour = document.GetInt("Palisar/schedule/self/interval/from/Hour");
    s.selfFrom.minute = document.GetInt("Palisar/schedule/self/interval/from/Min");
    s.selfTo.hour = document.GetInt("Palisar/schedule/self/interval/to/Hour");
    s.selfTo.minute = document.GetInt("Palisar/schedule/self/interval/to/Min");
    if (s.mode == config::OnlyAllowedSites) {
        if (auto read = ReadList(document, config::kAllowedListPath, s.allowed); !read)
            return platform::Unexpected(std::move(read).error());
    }
    if (s.disbanned && s.mode == config::VisualMode) {
        if (auto read = ReadList(document, config::kBannedListPath, s.banned); !read)
            return platform::Unexpected(std::move(read).error());
    }
    s.passwordEnable = document.GetBool("Palisar/general/password/enable");
    s.passwordText = previousPassword;
    document.GetText("Palisar/general/password/text", s.passwordText);
    s.loaded = true;
    return s;
}

HostSettings LoadConfiguredSettings(const std::string& previousPassword) {
    config::ConfigDocument document;
    platform::Result<void> loaded = document.LoadConfigured();
    if (loaded) {
        platform::Result<HostSettings> read = ReadHostSettings(document, previousPassword);
        if (read) return std::move(read).value();
        loaded = platform::Unexpected(std::move(read).error());
    }
    HostSettings failed;
    failed.error = loaded.error().Message();
    // A failed load keeps the stored password as the filter's snapshot keeps it.
    failed.passwordText = previousPassword;
    return failed;
}

namespace {

// A list as the payload carries it (HostSettings.h): each host's text reversed, sorted, once
// each, and written as the length of the prefix it shares with the host before it and the
// rest of it.
struct EncodedList {
    std::string lines;
    std::size_t count = 0;
    std::size_t bytes = 0;  // of the hosts as the extension holds them
};

// The first eight bytes of a text from `at` on, as a number that orders as they do (zeros
// past its end, which sort first as a shorter text does).
std::uint64_t Key(std::string_view text, std::size_t at) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key <<= 8;
        if (at + i < text.size()) key |= static_cast<unsigned char>(text[at + i]);
    }
    return key;
}

// Byte order, as std::sort on the views would give it, in a few linear passes: a radix sort
// on the first sixteen bytes (as two numbers beside the views), then a comparison sort of
// each run of hosts that agree on all sixteen (hosts of one domain share their reversed
// start, but rarely that far).
void SortHosts(std::vector<std::string_view>& hosts) {
    struct Entry {
        std::uint64_t first;
        std::uint64_t second;
        std::string_view host;
    };
    std::vector<Entry> entries;
    entries.reserve(hosts.size());
    for (const std::string_view host : hosts) entries.push_back({Key(host, 0), Key(host, 8), host});
    std::vector<Entry> other(entries.size());
    // Least significant byte first: the second number's bytes, then the first's.
    for (int pass = 0; pass < 16; ++pass) {
        const int shift = 8 * (pass % 8);
        const bool firstKey = pass >= 8;
        const auto digit = [&](const Entry& e) {
            return static_cast<std::size_t>(((firstKey ? e.first : e.second) >> shift) & 0xFF);
        };
        std::size_t counts[257] = {};
        for (const Entry& e : entries) ++counts[digit(e) + 1];
        if (std::any_of(std::begin(counts) + 1, std::end(counts),
                        [&](std::size_t c) { return c == entries.size(); }))
            continue;  // every entry has the same byte here
        for (std::size_t b = 1; b < 257; ++b) counts[b] += counts[b - 1];
        for (const Entry& e : entries) other[counts[digit(e)]++] = e;
        entries.swap(other);
    }
    for (std::size_t run = 0; run < entries.size();) {
        std::size_t end = run + 1;
        while (end < entries.size() && entries[end].first == entries[run].first &&
               entries[end].second == entries[run].second)
            ++end;
        if (end - run > 1)
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(run),
                      entries.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Entry& a, const Entry& b) { return a.host < b.host; });
        run = end;
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) hosts[i] = entries[i].host;
}

EncodedList Encode(const HostList& list) {
    const std::string& text = list.Text();
    std::string reversed(text.size(), '\n');
    std::vector<std::string_view> hosts;
    hosts.reserve(list.Count());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t length = end - at;
        // No request names a host of 260 or more characters: the filter's parser refuses it.
        if (length > 0 && length <= kMaxHostLength) {
            std::reverse_copy(text.begin() + static_cast<std::ptrdiff_t>(at),
                              text.begin() + static_cast<std::ptrdiff_t>(end),
                              reversed.begin() + static_cast<std::ptrdiff_t>(at));
            hosts.emplace_back(reversed.data() + at, length);
        }
        at = end + 1;
    }
    SortHosts(hosts);
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());

    EncodedList encoded;
    encoded.count = hosts.size();
    encoded.lines.reserve(text.size() / 2 + hosts.size());
    std::string_view previous;
    for (const std::string_view host : hosts) {
        std::size_t shared = 0;
        const std::size_t most = std::min({previous.size(), host.size(), kMaxSharedPrefix});
        while (shared < most && previous[shared] == host[shared]) ++shared;
        encoded.lines.push_back(static_cast<char>(kSharedPrefixDigit + shared));
        encoded.lines.append(host.substr(shared));
        encoded.lines.push_back('\n');
        encoded.bytes += host.size();
        previous = host;
    }
    return encoded;
}

}  // namespace

std::string SettingsPayload(const HostSettings& s) {
    const EncodedList allowed = Encode(s.allowed);
    const EncodedList banned = Encode(s.banned);
    JsonWriter header;
    header.Add("format", 2)
        .Add("loaded", s.loaded)
        .Add("error", s.error)
        .Add("mode", static_cast<std::int64_t>(s.mode))
        .Add("banners", s.banners)
        .Add("popup", s.popup)
        .Add("disbanned", s.disbanned)
        .Add("ieMode", static_cast<std::int64_t>(s.ieMode))
        .Add("ieFromHour", static_cast<std::int64_t>(s.ieFrom.hour))
        .Add("ieFromMin", static_cast<std::int64_t>(s.ieFrom.minute))
        .Add("ieToHour", static_cast<std::int64_t>(s.ieTo.hour))
        .Add("ieToMin", static_cast<std::int64_t>(s.ieTo.minute))
        .Add("selfMode", static_cast<std::int64_t>(s.selfMode))
        .Add("selfFromHour", static_cast<std::int64_t>(s.selfFrom.hour))
        .Add("selfFromMin", static_cast<std::int64_t>(s.selfFrom.minute))
        .Add("selfToHour", static_cast<std::int64_t>(s.selfTo.hour))
        .Add("selfToMin", static_cast<std::int64_t>(s.selfTo.minute))
        .Add("password", s.AsksPassword())
        .Add("allowed", static_cast<std::int64_t>(allowed.count))
        .Add("allowedBytes", static_cast<std::int64_t>(allowed.bytes))
        .Add("banned", static_cast<std::int64_t>(banned.count))
        .Add("bannedBytes", static_cast<std::int64_t>(banned.bytes));
    std::string payload = header.Text();
    payload.reserve(payload.size() + 1 + allowed.lines.size() + banned.lines.size());
    payload.push_back('\n');
    payload.append(allowed.lines);
    payload.append(banned.lines);
    return payload;
}

platform::Result<std::vector<std::string>> SettingsMessages(std::int64_t generation,
                                                            const std::string& payload,
                                                            std::size_t maxMessage) {
    // The envelope around the data of the longest chunk number this payload can need.
    auto envelope = [&](std::int64_t chunk, std::int64_t chunks) {
        return JsonWriter()
            .Add("type", "settings")
            .Add("generation", generation)
            .Add("chunk", chunk)
            .Add("chunks", chunks)
            .Add("data", "")
            .Text()
            .size();
    };
    const auto worst = static_cast<std::int64_t>(payload.size()) + 1;
    const std::size_t overhead = envelope(worst, worst);
    if (overhead >= maxMessage)
        return platform::Unexpected(platform::ErrorKind::TooLarge, "no room for settings data");
    const std::size_t room = maxMessage - overhead;

    // Cut into whole lines, each chunk's data as long as its quoted form fits the room.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t quoted = 0;  // the quoted length of payload[start, pos), quotes excluded
    std::size_t pos = 0;
    while (pos < payload.size()) {
        std::size_t end = payload.find('\n', pos);
        end = end == std::string::npos ? payload.size() : end + 1;
        const std::string_view line(payload.data() + pos, end - pos);
        const std::size_t lineQuoted = JsonQuotedLength(line) - 2;
        if (lineQuoted > room)
            return platform::Unexpected(platform::ErrorKind::TooLarge,
                                        "a settings line is longer than a message");
        if (quoted + lineQuoted > room) {
            pieces.emplace_back(payload.data() + start, pos - start);
            start = pos;
            quoted = 0;
        }
        quoted += lineQuoted;
        pos = end;
    }
    if (pos > start || pieces.empty()) pieces.emplace_back(payload.data() + start, pos - start);

    std::vector<std::string> messages;
    messages.reserve(pieces.size());
    const auto chunks = static_cast<std::int64_t>(pieces.size());
    for (std::int64_t i = 0; i < chunks; ++i) {
        messages.push_back(JsonWriter()
                               .Add("type", "settings")
                               .Add("generation", generation)
                               .Add("chunk", i)
                               .Add("chunks", chunks)
                               .Add("data", pieces[static_cast<std::size_t>(i)])
                               .Text());
    }
    return messages;
}

}  // namespace nativehost
