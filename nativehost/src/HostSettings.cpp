#include "nativehost/HostSettings.h"

#include "config/ConfigDocument.h"
#include "filter/ListedHost.h"
#include "nativehost/JsonMessage.h"

namespace nativehost {
namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return text;
}

// The list's names, each as the ASCII host it matches; fails as the filter's reading does.
platform::Result<void> ReadList(const config::ConfigDocument& document, const char* path,
                                std::vector<std::string>& hosts) {
    const platform::XmlNode node = document.Document().SelectSingleNode(path);
    if (!node)
        return platform::Unexpected(platform::ErrorKind::Invalid,
                                    std::string("missing element ") + path);
    for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        const std::string_view name = child.Name();
        if (name.empty())
            return platform::Unexpected(platform::ErrorKind::Invalid,
                                        std::string("a site of ") + path + " has no name");
        if (std::optional<std::string> host = filter::AsciiHostOfListedName(name))
            hosts.push_back(LowerAscii(std::move(*host)));
    }
    return platform::Ok();
}

}  // namespace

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

std::string SettingsPayload(const HostSettings& s) {
    std::size_t allowedBytes = 0;
    std::size_t bannedBytes = 0;
    for (const std::string& host : s.allowed) allowedBytes += host.size();
    for (const std::string& host : s.banned) bannedBytes += host.size();
    JsonWriter header;
    header.Add("format", 1)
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
        .Add("allowed", static_cast<std::int64_t>(s.allowed.size()))
        .Add("allowedBytes", static_cast<std::int64_t>(allowedBytes))
        .Add("banned", static_cast<std::int64_t>(s.banned.size()))
        .Add("bannedBytes", static_cast<std::int64_t>(bannedBytes));
    std::string payload = header.Text();
    payload.reserve(payload.size() + 1 + allowedBytes + bannedBytes + s.allowed.size() +
                    s.banned.size());
    payload.push_back('\n');
    for (const std::string& host : s.allowed) payload.append(host).push_back('\n');
    for (const std::string& host : s.banned) payload.append(host).push_back('\n');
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
