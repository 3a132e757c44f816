#include "quillet/core/DocumentSession.h"

#include "platform/LogFailure.h"
#include "platform/WinUser.h"
#include "quillet/core/CommandIds.h"
#include "quillet/core/Strings.h"

namespace quillet::core {
namespace {

FileChoice DocumentDialog(bool save) {
    FileChoice choice;
    choice.save = save;
    choice.title = save ? "Save As" : "Open";
    choice.filters = {kXmlFilter};
    choice.defaultExtension = "xml";
    // The Open dialog takes a typed name that does not exist; Save As asks before it
    // replaces an existing file.
    choice.mustExist = false;
    choice.promptOverwrite = save;
    return choice;
}

}  // namespace

std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

DocumentSession::DocumentSession(UserDialogs& dialogs, SessionEvents& events, Options options)
    : dialogs_(dialogs), events_(events), options_(std::move(options)) {
    if (!options_.loadDefault) {
        options_.loadDefault = [](config::ConfigDocument& d) { return d.LoadDefault(); };
    }
    history_.SetChangedCallback([this] { events_.StateChanged(); });
}

DocumentSession::StartResult DocumentSession::Start() {
    if (const platform::Result<void> configured = document_.LoadConfigured()) {
        history_.Clear();
        history_.MarkClean();
        SetModified(false);
        SetTitleName(document_.DisplayName());
        return StartResult::Registered;
    } else {
        // A missing or unusable registered document falls back without a word to the
        // user; the log says why.
        platform::LogFailure("the built-in default document is used", configured.error());
    }
    if (!options_.loadDefault(document_)) {
        dialogs_.ShowMessage(kInvalidResource, "", MB_OK);
        return StartResult::InvalidResource;
    }
    history_.Clear();
    SetModified(true);
    SetTitleName(LoadEditorString(IDS_UNTITLED));
    return StartResult::Default;
}

std::string DocumentSession::Title() const {
    const std::string base = LoadEditorString(IDS_TITLE);
    return titleName_ ? *titleName_ + " - " + base : base;
}

void DocumentSession::SetModified(bool modified) {
    document_.SetModified(modified ? 1 : 0);
    events_.StateChanged();
}

void DocumentSession::SetTitleName(std::optional<std::string> name) {
    titleName_ = std::move(name);
    events_.StateChanged();
}

void DocumentSession::NewInstance() {
    // The running editor and its document are not touched; a failure is not reported.
    if (options_.startInstance) options_.startInstance();
}

bool DocumentSession::SaveTo(const std::string& path) {
    if (const platform::Result<void> saved = document_.SaveAndNotify(path); !saved) {
        platform::LogFailure("not saved", saved.error());
        dialogs_.ShowMessage(kErrorWritingFile, "", MB_OK);
        return false;
    }
    history_.MarkClean();
    SetModified(false);
    return true;
}

DocumentSession::Answer DocumentSession::AskToSaveChanges() {
    if (!IsModified() || IsUntitled()) return Answer::GoOn;
    const std::string text =
        FormatEditorString(IDS_SAVE_CHANGES, document_.DisplayName().value_or(std::string()));
    const int answer =
        dialogs_.ShowMessage(text, LoadEditorString(IDS_WARNING), MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return Answer::Stop;
    if (answer != IDYES) return Answer::GoOn;
    events_.StoreShownPage();
    // Going on after a failed save would lose the changes the user just asked to keep.
    return SaveTo(document_.Location()) ? Answer::GoOn : Answer::Stop;
}

void DocumentSession::Open() {
    const std::optional<ChosenFile> chosen = dialogs_.ChooseFile(DocumentDialog(false));
    if (!chosen) return;
    if (AskToSaveChanges() == Answer::Stop) return;
    // A separate document, which takes the place of the current one only once it loaded
    // and proved valid: after a failure everything stays as it was.
    config::ConfigDocument loaded;
    if (const platform::Result<void> result = loaded.Load(chosen->path); !result) {
        platform::LogFailure("not opened", result.error());
        dialogs_.ShowMessage(kErrorLoadingFile, "", MB_OK);
        return;
    }
    document_ = std::move(loaded);
    // The old document's changes cannot be undone into the new one.
    history_.Clear();
    SetTitleName(FileNameOf(chosen->path));
    events_.DocumentReplaced();
    history_.MarkClean();
    SetModified(false);
}

void DocumentSession::Save() {
    if (IsUntitled()) {
        SaveAs();
        return;
    }
    events_.StoreShownPage();
    SaveTo(document_.Location());
}

void DocumentSession::SaveAs() {
    const std::optional<ChosenFile> chosen = dialogs_.ChooseFile(DocumentDialog(true));
    if (!chosen) return;
    events_.StoreShownPage();
    if (SaveTo(chosen->path)) SetTitleName(FileNameOf(chosen->path));
}

void DocumentSession::AfterHistoryMove() {
    // Back where the document was loaded or saved, it is unmodified again.
    SetModified(!history_.IsClean());
}

const UndoCommand* DocumentSession::Undo() {
    const UndoCommand* command = history_.Undo();
    if (command != nullptr) AfterHistoryMove();
    return command;
}

const UndoCommand* DocumentSession::Redo() {
    const UndoCommand* command = history_.Redo();
    if (command != nullptr) AfterHistoryMove();
    return command;
}

}  // namespace quillet::core
