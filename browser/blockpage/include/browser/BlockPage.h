// What the browser shows when a helper object cancels a top-level navigation: a page of its
// own that names the address and why it was refused. The browser knows only the address it
// asked about and that the answer was Cancel; why comes from reading the settings document
// the filter reads (read-only, as the filter reads it: the configured location), by the
// rules the filter applies to a top-level host:
//
//   mode 0 (Visual Mode), banned sites refused, the host in the Banned list  -> BannedSite
//   mode 1 (Only Allowed Sites), the host not in the Allowed list             -> NotAllowedSite
//   anything else (no settings, another helper's refusal, settings changed   -> Unknown
//   since the filter read them, an address that is no http(s) URL)
//
// A host matches a listed name as the filter matches it: whole, ignoring letter case.
//
// The texts are the ones every Palisar block page uses (the browser extension's as well):
//   BannedSite      "HOST is a banned site"
//   NotAllowedSite  "only allowed sites may be opened"
//   Unknown         "blocked by Palisar"
//
// No Qt: the page is text, served by the browser's own scheme without any request to the
// network and without asking any helper object.
#pragma once

#include <string>
#include <string_view>

namespace config {
class ConfigDocument;
}

namespace browser {

enum class BlockReason { BannedSite, NotAllowedSite, Unknown };

struct BlockExplanation {
    BlockReason reason = BlockReason::Unknown;
    std::string host;  // as the address names it (escapes decoded), "" when it names none
};

// Why the settings refuse a top-level navigation to `address`.
BlockExplanation ExplainBlock(const config::ConfigDocument& settings, std::string_view address);
// The same with the configured settings document, loaded as every program loads it; Unknown
// when it does not load. May take as long as a remote location's fetch: not for a window's
// thread.
BlockExplanation ExplainConfiguredBlock(std::string_view address);

std::string BlockReasonText(const BlockExplanation& explanation);

inline constexpr char kBlockPageTitle[] = "Blocked by Palisar";

// The whole page (UTF-8 HTML): title and heading kBlockPageTitle, the address, the sentence
// "This address was blocked by Palisar: REASON." ("This address was blocked by Palisar."
// when the reason is Unknown) and a Back button that goes back in the window's history. It
// loads nothing: its content security policy allows no request at all.
std::string BlockPageHtml(std::string_view address, const BlockExplanation& explanation);

}  // namespace browser
