/*
 * Moves the values of the general and schedule pages between their controls and the settings
 * document. Loading replaces out-of-range modes and times with 0. Storing goes through a
 * PageStore, which writes to the document at once and collects the texts that changed; these
 * become one undo step for the whole page, pushed to the session's history after the last write.
 */
#include "quillet/core/PageSettings.h"

#include <memory>
#include <utility>
#include <vector>

#include "config/PasswordHash.h"
#include "quillet/core/DocumentSession.h"

namespace quillet::core {
namespace {

constexpr char kModePath[] = "Palisar/general/mode";
constexpr char kBannersPath[] = "Palisar/general/banners";
constexpr char kPopupPath[] = "Palisar/general/popup";
constexpr char kDisbannedPath[] = "Palisar/general/disbanned";
constexpr char kPasswordEnablePath[] = "Palisar/general/password/enable";
constexpr char kPasswordTextPath[] = "Palisar/general/password/text";

constexpr char kIeRoot[] = "Palisar/schedule/ie";
constexpr char kSelfRoot[] = "Palisar/schedule/self";

// One element a store changed: its text before and after.
struct ElementEdit {
    std::string path;
    std::string before;
    std::string after;
};

// A store of a page: writes each value and keeps the former text of each element whose
// value it changed. Setter results are not examined: a missing element is simply not
// written.
class PageStore {
public:
    explicit PageStore(config::ConfigDocument& document) : document_(document) {}

    // The comparison has to come before Write, which overwrites the old value. It compares
    // numbers, not text, so a different spelling of the same number is no change.
    void SetInt(const std::string& path, std::int32_t value) {
        const bool changed = document_.GetInt(path) != value;
        Write(path, changed, [&] { return document_.SetInt(path, value); });
    }
    void SetBool(const std::string& path, bool value) {
        const bool changed = document_.GetBool(path) != value;
        Write(path, changed, [&] { return document_.SetBool(path, value); });
    }
    void SetText(const std::string& path, std::string_view text) {
        std::string old;
        // A text that cannot be read counts as changed here, but Write then records no edit for
        // it.
        const bool changed = !document_.GetText(path, old) || old != text;
        Write(path, changed, [&] { return document_.SetText(path, text); });
    }

    // The step of the history for what changed; none when nothing did.
    std::unique_ptr<UndoCommand> Step(DocumentSession& session, ChangeTarget target,
                                      const char* name);

private:
    // The setter runs even when the value is unchanged; only the edit is left out then. The new
    // text is read back from the document, so Redo restores exactly what the setter wrote.
    template <typename Set>
    void Write(const std::string& path, bool changed, Set&& set) {
        std::string before;
        const bool present = document_.GetText(path, before);
        if (!set() || !changed || !present) return;
        std::string after;
        document_.GetText(path, after);
        edits_.push_back({path, std::move(before), std::move(after)});
    }

    config::ConfigDocument& document_;
    std::vector<ElementEdit> edits_;
};

// Replays a page's edits by path and text, looking each element up again instead of holding on to
// nodes. The session is kept by reference and must outlive the step.
class SettingsStep final : public UndoCommand {
public:
    SettingsStep(DocumentSession& session, ChangeTarget target, const char* name,
                 std::vector<ElementEdit> edits)
        : session_(session), target_(target), name_(name), edits_(std::move(edits)) {}

    void Undo() override {
        // Newest first, so if a path was written twice its oldest text is the one that remains.
        for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit)
            (void)session_.Document().SetText(edit->path, edit->before);
    }
    void Redo() override {
        for (const ElementEdit& edit : edits_)
            (void)session_.Document().SetText(edit.path, edit.after);
    }
    std::string Name() const override { return name_; }
    ChangeTarget Target() const override { return target_; }
    std::size_t MemoryBytes() const override {
        // Counts reserved capacity rather than used length, since that is what the step keeps
        // allocated.
        std::size_t bytes = sizeof(*this) + edits_.capacity() * sizeof(edits_[0]);
        for (const ElementEdit& edit : edits_)
            bytes += edit.path.capacity() + edit.before.capacity() + edit.after.capacity();
        return bytes;
    }

private:
    DocumentSession& session_;
    ChangeTarget target_;
    // Only the pointer is kept, so the name must live as long as the step; the callers pass string
    // literals.
    const char* name_;
    std::vector<ElementEdit> edits_;
};

// Moves the edits out of the store, so it is called once, after the last write.
std::unique_ptr<UndoCommand> PageStore::Step(DocumentSession& session, ChangeTarget target,
                                             const char* name) {
    if (edits_.empty()) return nullptr;
    return std::make_unique<SettingsStep>(session, target, name, std::move(edits_));
}

// Accepts 0 up to limit - 1. With a limit of 24, 23 stays 23, while 24 and -1 become 0.
int FieldOf(std::int32_t value, int limit) { return value >= 0 && value < limit ? value : 0; }

// Hour and minute are checked separately: a stored 24 and 30 loads as 0 and 30. Storing that 0
// back then counts as a change, because the document still holds 24.
ClockTime StoredTime(const config::ConfigDocument& doc, const std::string& point) {
    return {FieldOf(doc.GetInt(point + "/Hour"), 24), FieldOf(doc.GetInt(point + "/Min"), 60)};
}

ScheduleValues::Part LoadPart(const config::ConfigDocument& doc, const std::string& root) {
    ScheduleValues::Part part;
    part.mode = doc.GetInt(root + "/mode");
    if (part.mode < 0 || part.mode > 2) part.mode = 0;
    part.from = StoredTime(doc, root + "/interval/from");
    part.to = StoredTime(doc, root + "/interval/to");
    return part;
}

void StoreTime(PageStore& store, const std::string& point, ClockTime time) {
    store.SetInt(point + "/Hour", time.hour);
    store.SetInt(point + "/Min", time.minute);
}

}  // namespace

// Of the password only the enable flag is loaded; the stored text is not passed to the page.
GeneralValues LoadGeneral(const config::ConfigDocument& doc) {
    GeneralValues values;
    values.mode = doc.GetInt(kModePath);
    if (values.mode < 0 || values.mode > 2) values.mode = 0;
    values.banners = doc.GetBool(kBannersPath);
    values.popup = doc.GetBool(kPopupPath);
    values.disbanned = doc.GetBool(kDisbannedPath);
    values.passwordEnable = doc.GetBool(kPasswordEnablePath);
    return values;
}

// Cuts the text to kMaxPasswordChars characters without splitting a UTF-8 sequence. Each round
// takes one byte and then its continuation bytes: for C3 A9, end goes from 0 to 1 and then to 2,
// and one character is counted.
std::string_view PasswordPart(std::string_view typed) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < typed.size() && characters < kMaxPasswordChars;
         ++characters) {
        ++end;
        while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) ++end;
    }
    return typed.substr(0, end);
}

// The caller keeps the memo between calls. It pairs the typed text with the stored form made from
// it, so storing the page again with the same text writes the same value and adds no password edit
// to the history.
void StoreGeneral(DocumentSession& session, const GeneralControls& controls, PasswordMemo& memo) {
    config::ConfigDocument& doc = session.Document();
    PageStore store(doc);
    if (controls.mode) store.SetInt(kModePath, *controls.mode);
    store.SetBool(kBannersPath, controls.banners);
    store.SetBool(kPopupPath, controls.popup);
    store.SetBool(kDisbannedPath, controls.disbanned);
    store.SetBool(kPasswordEnablePath, controls.passwordEnable);
    // With the password switched off or nothing typed, the document's stored password stays as it
    // is.
    if (controls.passwordEnable && !controls.typedPassword.empty()) {
        if (memo.typed != controls.typedPassword || memo.stored.empty()) {
            std::string stored;
            // A fresh salt for every new text: the same password never gives the same
            // stored text twice.
            if (config::MakeStoredPassword(std::string(PasswordPart(controls.typedPassword)),
                                           stored)) {
                // The memo is keyed by the full typed text, although only its PasswordPart goes
                // into the stored form.
                memo = {controls.typedPassword, std::move(stored)};
            }
        }
        // If making the stored form failed, the memo still holds another text or an empty form,
        // and this test keeps either from being written.
        if (memo.typed == controls.typedPassword && !memo.stored.empty())
            store.SetText(kPasswordTextPath, memo.stored);
    }
    if (auto step = store.Step(session, ChangeTarget::GeneralPage, "Settings"))
        session.History().Push(std::move(step));
}

ScheduleValues LoadSchedule(const config::ConfigDocument& doc) {
    return {LoadPart(doc, kIeRoot), LoadPart(doc, kSelfRoot)};
}

// An absent mode leaves the document's value alone, whereas the four times are written on each
// call. Both parts share one store, so a single undo takes back the whole page.
void StoreSchedule(DocumentSession& session, const ScheduleControls& controls) {
    PageStore store(session.Document());
    const std::string ie = kIeRoot;
    const std::string self = kSelfRoot;
    // The browser's mode, the four pickers, then the filter's mode.
    if (controls.ie.mode) store.SetInt(ie + "/mode", *controls.ie.mode);
    StoreTime(store, ie + "/interval/from", controls.ie.from);
    StoreTime(store, ie + "/interval/to", controls.ie.to);
    StoreTime(store, self + "/interval/from", controls.self.from);
    StoreTime(store, self + "/interval/to", controls.self.to);
    if (controls.self.mode) store.SetInt(self + "/mode", *controls.self.mode);
    if (auto step = store.Step(session, ChangeTarget::SchedulePage, "Settings"))
        session.History().Push(std::move(step));
}

}  // namespace quillet::core
