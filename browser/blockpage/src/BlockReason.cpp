/*
 * Works out why an address was refused by comparing its host with the lists in the settings.
 * ExplainConfiguredBlock loads the document and passes it to ExplainBlock, which extracts the
 * host, picks the list by mode and looks the host up. Any path that finds no matching rule keeps
 * the default reason, Unknown.
 */
#include "browser/BlockPage.h"

#include "config/ConfigDocument.h"
#include "platform/TextCase.h"
#include "platform/UrlCrack.h"

#include <array>

namespace browser {
namespace {

// The host of an http or https address, escapes decoded; "" for every other address.
std::string HttpHost(std::string_view address) {
    std::array<char, kCrackHostBufferChars> host{};
    URL_COMPONENTSA parts;
    parts.lpszHostName = host.data();
    // Holds the buffer's capacity going in and the host's length coming out, which is what sizes
    // the returned string.
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    if (!InternetCrackUrlA(address, ICU_DECODE, &parts)) return {};
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return {};
    return std::string(host.data(), parts.dwHostNameLength);
}

bool Lists(const config::ConfigDocument& settings, const char* listPath, std::string_view host) {
    // The site names are the element names of the list's children. A missing list counts as empty,
    // so in the allowed-only mode every host is then NotAllowedSite.
    const platform::XmlNode list = settings.Document().SelectSingleNode(listPath);
    for (platform::XmlNode site = list ? list.FirstChild() : platform::XmlNode(); site;
         site = site.NextSibling()) {
        if (platform::EqualNoCase(site.Name(), host)) return true;
    }
    return false;
}

}  // namespace

BlockExplanation ExplainBlock(const config::ConfigDocument& settings, std::string_view address) {
    BlockExplanation explained;
    explained.host = HttpHost(address);
    // Without an http or https host no list can apply, so the settings are not consulted.
    if (explained.host.empty()) return explained;
    const std::int32_t mode = settings.GetInt("Palisar/general/mode");
    if (mode == config::OnlyAllowedSites) {
        if (!Lists(settings, config::kAllowedListPath, explained.host))
            explained.reason = BlockReason::NotAllowedSite;
    } else if (mode == config::VisualMode && settings.GetBool("Palisar/general/disbanned")) {
        if (Lists(settings, config::kBannedListPath, explained.host))
            explained.reason = BlockReason::BannedSite;
    }
    return explained;
}

BlockExplanation ExplainConfiguredBlock(std::string_view address) {
    config::ConfigDocument settings;
    if (!settings.LoadConfigured()) {
        BlockExplanation unknown;
        // The host is still filled in when the settings do not load; only the reason stays
        // Unknown.
        unknown.host = HttpHost(address);
        return unknown;
    }
    return ExplainBlock(settings, address);
}

// The host is inserted unescaped; BlockPageHtml escapes the finished sentence, and any other use
// in markup must do the same.
std::string BlockReasonText(const BlockExplanation& explanation) {
    switch (explanation.reason) {
        case BlockReason::BannedSite:
            return explanation.host + " is a banned site";
        case BlockReason::NotAllowedSite:
            return "only allowed sites may be opened";
        case BlockReason::Unknown:
            break;
    }
    return "blocked by Palisar";
}

}  // namespace browser
