/*
 * Ties one document session to two site list editors, allowed and banned, which share one state
 * object. CheckResult feeds the outcome of reaching an address into that shared state and into the
 * list on display.
 */
#include "quillet/core/EditorCore.h"

#include "exchange/NamesText.h"

#if !defined(QUILLET_DEFAULT_ALLOWED_SITE) || !defined(QUILLET_DEFAULT_BANNED_SITE)
#error "the start names of new sites are set by the build"
#endif

namespace quillet::core {

const char* DefaultSite(SiteList list) {
    return list == SiteList::Allowed ? QUILLET_DEFAULT_ALLOWED_SITE : QUILLET_DEFAULT_BANNED_SITE;
}

// An empty start name in the options is replaced by the build's default for that list.
EditorCore::EditorCore(UserDialogs& dialogs, SiteClipboard& clipboard, SessionEvents& events,
                       Options options)
    : session_(dialogs, events, std::move(options.session)),
      allowed_(session_, SiteList::Allowed, shared_, dialogs, clipboard,
               options.allowedStartName.empty() ? DefaultSite(SiteList::Allowed)
                                                : std::move(options.allowedStartName)),
      banned_(session_, SiteList::Banned, shared_, dialogs, clipboard,
              options.bannedStartName.empty() ? DefaultSite(SiteList::Banned)
                                              : std::move(options.bannedStartName)) {}

void EditorCore::CheckResult(std::string_view address, bool reached, SiteListEditor* shown) {
    // An empty address, or one that yields no host, changes neither the failed hosts nor a row.
    if (address.empty()) return;
    const std::optional<std::string> host = exchange::HostOfUrl(address);
    if (!host) return;
    if (reached) {
        shared_.failedHosts.Remove(*host);
    } else {
        // The shared record is updated first and regardless of the shown list, so a host without a
        // row is still remembered.
        shared_.failedHosts.Add(*host);
    }
    // A result that arrives after a switch marks the other list's row of that name.
    if (shown != nullptr && shown->IsShown()) {
        const std::size_t row = shown->Find(*host);
        if (row != SiteListEditor::npos) shown->MarkSite(row, !reached);
    }
}

}  // namespace quillet::core
