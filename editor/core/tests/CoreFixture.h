// The fixture of the core tests: a scratch user environment, the editor's rules in an
// EditorCore, and scripted stand-ins for what the window kit would do: message boxes and
// file dialogs answered from queues (a box nobody expected fails the test), a clipboard
// that records what was put on it, the window's steps around the document recorded, and
// the changes a list reports recorded as its view would receive them.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quillet/core/EditorCore.h"
#include "quillet/core/SiteFilter.h"
#include "testsupport/SettingsFixture.h"

namespace quillet::core::tests {

struct Box {
    std::string text;
    std::string caption;
    unsigned type;
};

class ScriptedDialogs final : public UserDialogs {
public:
    int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override;
    std::optional<ChosenFile> ChooseFile(const FileChoice& choice) override;
    void SetBusy(bool busy) override { busy ? ++busyOn : ++busyOff; }

    std::deque<int> answers;                      // next message box answers
    std::deque<std::optional<ChosenFile>> files;  // next file dialog answers
    std::vector<Box> boxes;                       // every box shown
    std::vector<FileChoice> choices;              // every file dialog shown
    int unexpected = 0;                           // boxes or dialogs without an answer
    int busyOn = 0;
    int busyOff = 0;
};

class RecordingClipboard final : public SiteClipboard {
public:
    bool PutSites(std::string namesText, bool oneSite) override {
        if (!writable) return false;
        text = std::move(namesText);
        single = oneSite;
        ++puts;
        return true;
    }
    bool writable = true;
    std::string text;
    bool single = false;
    int puts = 0;
};

class RecordingEvents final : public SessionEvents {
public:
    void StoreShownPage() override {
        ++stores;
        if (onStore) onStore();
    }
    void DocumentReplaced() override { ++replaced; }
    void StateChanged() override { ++changes; }
    std::function<void()> onStore;
    int stores = 0;
    int replaced = 0;
    int changes = 0;
};

// The changes a view receives, one line each: "inserted 3+2", "removed 1,4", "reset",
// "sorted", "row 2", "header". A change told after it happened must have been told before.
class RecordingView final : public SiteListObserver {
public:
    void ListChanging(const ListChange& change) override;
    void ListChanged(const ListChange& change) override;
    std::vector<std::string> changes;
    std::vector<std::uint32_t> lastFrom;
    int unpaired = 0;

private:
    std::optional<ListChange::Kind> pending_;
};

class CoreFixture : public testsupport::SettingsFixture {
protected:
    void SetUp() override;

    // Registers a document whose lists hold these names (in document order) and starts the
    // session on it, named and clean.
    void StartWith(const std::vector<std::string>& allowed,
                   const std::vector<std::string>& banned = {});
    // Shows a list: its rows filled from the document.
    SiteListEditor& Show(SiteList list);
    std::vector<std::string> Rows(const SiteListEditor& list) const;
    std::vector<std::string> Entries(SiteList list) const;
    // The document as the file would hold it.
    std::string DocumentText() const;
    bool Modified() const { return core_->Session().IsModified(); }

    // The answers of the next boxes and file dialogs.
    void Answer(int answer) { dialogs_.answers.push_back(answer); }
    void AnswerFile(std::optional<std::string> path, int filter = 0);

    std::string Write(const std::string& name, const std::string& content) const {
        return WriteFile(name, content);
    }

    ScriptedDialogs dialogs_;
    RecordingClipboard clipboard_;
    RecordingEvents events_;
    std::unique_ptr<EditorCore> core_;
};

}  // namespace quillet::core::tests
