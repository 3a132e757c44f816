// Quillet's rules in one object, for the window to own: the document session with its
// history, the editors of the two site lists and what they share (sortMode, failedHosts).
// The window kit's part comes in through the three interfaces: the user's answers and
// file choices (UserDialogs), the clipboard (SiteClipboard), and the window's own steps
// around the document (SessionEvents).
#pragma once

#include <string>
#include <string_view>

#include "quillet/core/DocumentSession.h"
#include "quillet/core/SiteListEditor.h"

namespace quillet::core {

// The start names of new sites (build settings defaultAllowedSite and defaultBannedSite).
const char* DefaultSite(SiteList list);

class EditorCore {
public:
    struct Options {
        DocumentSession::Options session;
        // Empty: DefaultSite.
        std::string allowedStartName;
        std::string bannedStartName;
    };

    EditorCore(UserDialogs& dialogs, SiteClipboard& clipboard, SessionEvents& events,
               Options options = {});
    EditorCore(const EditorCore&) = delete;
    EditorCore& operator=(const EditorCore&) = delete;

    DocumentSession& Session() { return session_; }
    const DocumentSession& Session() const { return session_; }
    SiteListEditor& List(SiteList list) { return list == SiteList::Allowed ? allowed_ : banned_; }
    SiteListEditor& Allowed() { return allowed_; }
    SiteListEditor& Banned() { return banned_; }
    SharedListState& Shared() { return shared_; }
    const SharedListState& Shared() const { return shared_; }

    // A result of the hyperlink check for one address: failedHosts keeps the host while
    // it fails, and the first row of that name in the shown list (whichever is shown now)
    // takes or loses the failed mark. `shown`: the shown list, null when none is.
    void CheckResult(std::string_view address, bool reached, SiteListEditor* shown);

private:
    DocumentSession session_;
    SharedListState shared_;
    SiteListEditor allowed_;
    SiteListEditor banned_;
};

}  // namespace quillet::core
