// The one settings document of a run and what is done with it as a whole: the start (the
// registered document, else the built-in default), File New (another instance), Open,
// Save, Save As, the question before changes would be lost (Open, the close), the modified
// flag, the window title's name and the history of changes (Undo, Redo).
//
// States: untitled or named x clean or modified. The start with the built-in default is
// untitled and modified, and an untitled document is never clean: the only ways to clear
// the flag (a load, a save) also give it a name.
//
//   named, modified  + Open or close, question: Yes -> saved and announced, then goes on;
//                      No -> goes on without saving; Cancel -> nothing changes
//   untitled         + Open or close: no question; the changes are lost
//   any              + Save of an untitled document runs Save As
//   any              + a save that fails: "Error writing file!\n", nothing changes
//   any              + an Open whose load fails: "Error loading file!\n", nothing changes
//
// Every successful save sets the reload event (SaveAndNotify), and nothing else does. The
// answer Yes whose save fails reports "Error writing file!\n" and stops the command that
// asked, so the changes the user asked to keep are never dropped.
//
// The window's part goes through SessionEvents: the shown settings page is stored before
// every save (StoreShownPage), the panes are rebuilt after an Open (DocumentReplaced), and
// StateChanged follows every change of the flag, the title or the history.
//
// Undo and Redo: MarkModified is an edit's notice (UWM_DOCUMENT_CHANGED). Undoing or redoing
// to the position of the last load or save makes the document unmodified again; any other
// position leaves it modified. A save does not clear the history; Open does.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/ConfigDocument.h"
#include "quillet/core/UndoHistory.h"
#include "quillet/core/UserDialogs.h"

namespace quillet::core {

class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    // SaveCurrentPage(keep): the shown settings page writes its controls into the document.
    virtual void StoreShownPage() = 0;
    // Another document took the place of the old one: rebuild the right pane, refill the
    // tree and show the General page.
    virtual void DocumentReplaced() = 0;
    // The modified flag, the title or the history changed.
    virtual void StateChanged() = 0;
};

class DocumentSession {
public:
    enum class StartResult {
        Registered,       // the registered document, named and clean
        Default,          // the built-in default, untitled and modified
        InvalidResource,  // not even the default: "Invalid resource", then exit status 1
    };
    enum class Answer { GoOn, Stop };

    struct Options {
        // Loads the built-in default document; empty: ConfigDocument::LoadDefault.
        std::function<bool(config::ConfigDocument&)> loadDefault;
        // File New; empty: nothing starts.
        std::function<void()> startInstance;
    };

    DocumentSession(UserDialogs& dialogs, SessionEvents& events, Options options = {});
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    // LoadConfigured, else the built-in default; "Invalid resource" when both fail.
    StartResult Start();

    config::ConfigDocument& Document() { return document_; }
    const config::ConfigDocument& Document() const { return document_; }
    UndoHistory& History() { return history_; }
    const UndoHistory& History() const { return history_; }

    bool IsModified() const { return document_.Modified() != 0; }
    bool IsUntitled() const { return document_.Location().empty(); }
    // The name the title shows: "Untitled", the registered document's DisplayName, or the
    // file name of the last Open or Save As; none before the start.
    const std::optional<std::string>& TitleName() const { return titleName_; }
    // "name - Palisar config", or "Palisar config" alone without a name.
    std::string Title() const;

    // SetModified: the flag, as the edits and the pages report it.
    void SetModified(bool modified);
    // An edit finished (UWM_DOCUMENT_CHANGED).
    void MarkModified() { SetModified(true); }

    void NewInstance();
    void Open();
    void Save();
    void SaveAs();
    // The question about unsaved changes; Stop when the calling command must stop.
    Answer AskToSaveChanges();
    // The close request: true when the window may close.
    bool RequestClose() { return AskToSaveChanges() == Answer::GoOn; }

    // Each returns the command it undid or redid (null when there was none).
    const UndoCommand* Undo();
    const UndoCommand* Redo();

private:
    bool SaveTo(const std::string& path);
    void SetTitleName(std::optional<std::string> name);
    void AfterHistoryMove();

    UserDialogs& dialogs_;
    SessionEvents& events_;
    Options options_;
    config::ConfigDocument document_;
    UndoHistory history_;
    std::optional<std::string> titleName_;
};

// The file name of a path as the file dialog reports it: the part after the last "/".
std::string FileNameOf(std::string_view path);

}  // namespace quillet::core
