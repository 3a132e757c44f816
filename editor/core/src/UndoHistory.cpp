/*
 * Keeps one row of commands and a position in it: entries before position_ can be undone, entries
 * from it on can be redone. Push cuts off the redoable tail and appends, while an open group
 * collects what is pushed and becomes a single entry at its outermost EndGroup. IsClean compares
 * the position marked clean with the present one.
 */
#include "quillet/core/UndoHistory.h"

#include <algorithm>

namespace quillet::core {

// The commands of one group, undone last to first and redone first to last.
class UndoHistory::Group final : public UndoCommand {
public:
    explicit Group(std::string name) : name_(std::move(name)) {}

    void Add(std::unique_ptr<UndoCommand> command) { parts_.push_back(std::move(command)); }
    bool Empty() const { return parts_.empty(); }
    // A group of one is that command.
    std::unique_ptr<UndoCommand> TakeSingle() {
        // Taking the only part out leaves a null pointer in parts_, so the group must be dropped
        // afterwards, as EndGroup does.
        return parts_.size() == 1 ? std::move(parts_.front()) : nullptr;
    }

    void Undo() override {
        for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) (*part)->Undo();
    }
    void Redo() override {
        for (auto& part : parts_) part->Redo();
    }
    std::string Name() const override { return name_; }
    ChangeTarget Target() const override {
        // The last part's target: a move shows where the sites went from.
        return parts_.empty() ? ChangeTarget::None : parts_.back()->Target();
    }
    bool ChangesDocument() const override {
        return std::any_of(parts_.begin(), parts_.end(),
                           [](const auto& part) { return part->ChangesDocument(); });
    }
    std::size_t MemoryBytes() const override {
        std::size_t bytes = sizeof(*this) + name_.capacity() +
                            parts_.capacity() * sizeof(std::unique_ptr<UndoCommand>);
        for (const auto& part : parts_) bytes += part->MemoryBytes();
        return bytes;
    }

private:
    std::string name_;
    std::vector<std::unique_ptr<UndoCommand>> parts_;
};

UndoHistory::UndoHistory() = default;
UndoHistory::~UndoHistory() = default;

void UndoHistory::Changed() const {
    if (changed_) changed_();
}

// Stores the command without running it, so its change must already have been made by the caller.
void UndoHistory::Push(std::unique_ptr<UndoCommand> command) {
    if (!command) return;
    if (group_) {
        group_->Add(std::move(command));
        return;
    }
    // The undone commands can no longer be redone, and a saved state among them is gone.
    if (clean_ && *clean_ > position_) clean_.reset();
    // With five commands and position_ at 3, entries 3 and 4 are destroyed here; a clean_ of 3 or
    // less still names a position that can be reached.
    commands_.resize(position_);
    commands_.push_back(std::move(command));
    position_ = commands_.size();
    Changed();
}

// Groups nest by counting: only the outermost call creates the group, and the names of inner ones
// are dropped.
void UndoHistory::BeginGroup(std::string name) {
    if (groupDepth_++ == 0) group_ = std::make_unique<Group>(std::move(name));
}

void UndoHistory::EndGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    // group_ has to be empty before Push runs, or Push would add to the group instead of to the
    // history.
    std::unique_ptr<Group> group = std::move(group_);
    if (group->Empty()) return;
    if (std::unique_ptr<UndoCommand> single = group->TakeSingle()) {
        Push(std::move(single));
    } else {
        Push(std::move(group));
    }
}

const UndoCommand* UndoHistory::NextUndo() const {
    return CanUndo() ? commands_[position_ - 1].get() : nullptr;
}

const UndoCommand* UndoHistory::NextRedo() const {
    return CanRedo() ? commands_[position_].get() : nullptr;
}

const UndoCommand* UndoHistory::Undo() {
    if (!CanUndo() || group_) return nullptr;
    // The history still owns the returned command; a later Push may destroy it, and so does Clear.
    UndoCommand* command = commands_[position_ - 1].get();
    command->Undo();
    --position_;
    Changed();
    return command;
}

const UndoCommand* UndoHistory::Redo() {
    if (!CanRedo() || group_) return nullptr;
    UndoCommand* command = commands_[position_].get();
    command->Redo();
    ++position_;
    Changed();
    return command;
}

void UndoHistory::MarkClean() {
    clean_ = position_;
    Changed();
}

void UndoHistory::MarkNeverClean() {
    clean_.reset();
    Changed();
}

// Marked clean at 2 and now at 4, entries 2 and 3 decide: if neither changes the document, it
// still counts as clean. Undoing below the mark works the same way.
bool UndoHistory::IsClean() const {
    if (!clean_) return false;
    const std::size_t from = std::min(*clean_, position_);
    const std::size_t to = std::max(*clean_, position_);
    for (std::size_t i = from; i < to; ++i) {
        if (commands_[i]->ChangesDocument()) return false;
    }
    return true;
}

void UndoHistory::Clear() {
    // Swapping with an empty vector also gives back the capacity, which MemoryBytes counts.
    std::vector<std::unique_ptr<UndoCommand>>().swap(commands_);
    position_ = 0;
    clean_.reset();
    group_.reset();
    groupDepth_ = 0;
    Changed();
}

std::size_t UndoHistory::MemoryBytes() const {
    std::size_t bytes = commands_.capacity() * sizeof(std::unique_ptr<UndoCommand>);
    for (const auto& command : commands_) bytes += command->MemoryBytes();
    return bytes;
}

}  // namespace quillet::core
