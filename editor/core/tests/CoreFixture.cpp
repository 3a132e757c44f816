#include "CoreFixture.h"

#include "config/ConfigDocument.h"

namespace quillet::core::tests {

int ScriptedDialogs::ShowMessage(std::string_view text, std::string_view caption, unsigned type) {
    // Recorded before the queue is looked at, so a box without an answer can still be inspected.
    // ADD_FAILURE does not stop the test, which goes on with 0 as the answer.
    boxes.push_back({std::string(text), std::string(caption), type});
    if (answers.empty()) {
        ++unexpected;
        ADD_FAILURE() << "a message box nobody expected: " << text;
        return 0;
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

// A queued nullopt and an empty queue give the caller the same result, but only the empty queue
// fails the test.
std::optional<ChosenFile> ScriptedDialogs::ChooseFile(const FileChoice& choice) {
    choices.push_back(choice);
    if (files.empty()) {
        ++unexpected;
        ADD_FAILURE() << "a file dialog nobody expected: " << choice.title;
        return std::nullopt;
    }
    std::optional<ChosenFile> answer = files.front();
    files.pop_front();
    return answer;
}

namespace {
const char* KindName(ListChange::Kind kind) {
    switch (kind) {
        case ListChange::Kind::Inserted:
            return "inserted";
        case ListChange::Kind::Removed:
            return "removed";
        case ListChange::Kind::Reset:
            return "reset";
        case ListChange::Kind::Sorted:
            return "sorted";
        case ListChange::Kind::RowChanged:
            return "row";
        case ListChange::Kind::HeaderImage:
            return "header";
    }
    return "?";
}
}  // namespace

void RecordingView::ListChanging(const ListChange& change) {
    // A second announcement before the first was completed counts as unpaired, and the newer kind
    // replaces the older.
    if (pending_) ++unpaired;
    pending_ = change.kind;
}

void RecordingView::ListChanged(const ListChange& change) {
    // An empty optional differs from any kind, so a change that was never announced is counted as
    // well as one announced as another kind.
    if (pending_ != change.kind) ++unpaired;
    pending_.reset();
    std::string line = KindName(change.kind);
    switch (change.kind) {
        case ListChange::Kind::Inserted:
            line += " " + std::to_string(change.first) + "+" + std::to_string(change.count);
            break;
        case ListChange::Kind::Removed:
            for (std::size_t i = 0; i < change.rows.size(); ++i)
                line += (i == 0 ? " " : ",") + std::to_string(change.rows[i]);
            break;
        case ListChange::Kind::RowChanged:
            line += " " + std::to_string(change.first);
            break;
        case ListChange::Kind::Sorted:
            // The line stays a bare "sorted"; the order is kept apart in lastFrom, which holds
            // that of the latest sort only.
            lastFrom.assign(change.from.begin(), change.from.end());
            break;
        default:
            break;
    }
    changes.push_back(line);
}

// The base fixture goes first, so its environment is there when the core is built.
void CoreFixture::SetUp() {
    testsupport::SettingsFixture::SetUp();
    core_ = std::make_unique<EditorCore>(dialogs_, clipboard_, events_);
}

// Returns void because the ASSERT macros need it; a failed one leaves this function but not the
// calling test. The file must be saved and its location stored before Start, which is expected to
// find it registered.
void CoreFixture::StartWith(const std::vector<std::string>& allowed,
                            const std::vector<std::string>& banned) {
    config::ConfigDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    for (const std::string& name : allowed) ASSERT_TRUE(doc.AddAllowed(name)) << name;
    for (const std::string& name : banned) ASSERT_TRUE(doc.AddBanned(name)) << name;
    const std::string path = File("palisar.xml").string();
    ASSERT_TRUE(doc.Save(path));
    StoreLocation(path);
    ASSERT_EQ(core_->Session().Start(), DocumentSession::StartResult::Registered);
}

SiteListEditor& CoreFixture::Show(SiteList list) {
    SiteListEditor& editor = core_->List(list);
    // The other list is released before this one is filled: showing Allowed releases Banned, and
    // the other way round.
    core_->List(list == SiteList::Allowed ? SiteList::Banned : SiteList::Allowed).Release();
    editor.Fill();
    return editor;
}

std::vector<std::string> CoreFixture::Rows(const SiteListEditor& list) const {
    return list.Names().Names();
}

// Reads the XML itself and not the editor's rows, so a test can tell a change on screen from one
// in the document. A missing list node gives an empty result.
std::vector<std::string> CoreFixture::Entries(SiteList list) const {
    std::vector<std::string> names;
    const char* path =
        list == SiteList::Allowed ? config::kAllowedListPath : config::kBannedListPath;
    const platform::XmlDocument& xml = core_->Session().Document().Document();
    if (const platform::XmlNode node = xml.SelectSingleNode(path)) {
        for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling())
            names.emplace_back(child.Name());
    }
    return names;
}

std::string CoreFixture::DocumentText() const {
    return core_->Session().Document().Document().ToString();
}

void CoreFixture::AnswerFile(std::optional<std::string> path, int filter) {
    if (!path) {
        // Queues an answer without a file, as from a cancelled dialog; filter is not used then.
        dialogs_.files.push_back(std::nullopt);
        return;
    }
    dialogs_.files.push_back(ChosenFile{*path, filter});
}

}  // namespace quillet::core::tests
