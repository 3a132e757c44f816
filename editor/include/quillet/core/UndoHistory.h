// The history of the changes made in this window, for Undo and Redo: one linear list of
// commands and a position in it. A command is pushed after it was done; Undo undoes the
// command before the position, Redo redoes the one after it; pushing a command while some
// are undone drops those (they can no longer be redone).
//
// The saved state: MarkClean remembers the position at which the document was last loaded
// or saved, and IsClean says whether the history stands there again, counting only the
// commands that change the document (a sort changes the view, not the document). A document
// that has never been saved (the built-in default) has no clean position. A save does not
// clear the history; opening another document does (Clear).
//
// Groups: the commands pushed between BeginGroup and EndGroup become one step (a drag that
// moves sites adds them to one list and removes them from the other).
//
// Memory: each command says how much it holds (MemoryBytes); the history's own share is a
// pointer per command. Commands keep what only they know (a deletion keeps the deleted
// names, packed), never a copy of what the document still holds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::core {

// Where a command's change shows: which list, or which settings page.
enum class ChangeTarget { None, AllowedList, BannedList, GeneralPage, SchedulePage };

class UndoCommand {
public:
    virtual ~UndoCommand() = default;
    // The command was done when it was pushed; Undo and Redo alternate from there.
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // "Delete", "Paste": shown after "Undo" and "Redo" in the menu.
    virtual std::string Name() const = 0;
    virtual ChangeTarget Target() const = 0;
    virtual bool ChangesDocument() const { return true; }
    // The bytes the command holds, itself included.
    virtual std::size_t MemoryBytes() const = 0;
};

class UndoHistory {
public:
    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Called after every change of the history (push, undo, redo, clear, clean mark).
    void SetChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }

    // Records a command that has been done. Inside a group it joins the group.
    void Push(std::unique_ptr<UndoCommand> command);
    void BeginGroup(std::string name);
    // Closes the group; a group that received no command leaves no step.
    void EndGroup();

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < commands_.size(); }
    // The command Undo or Redo would run next, null when there is none.
    const UndoCommand* NextUndo() const;
    const UndoCommand* NextRedo() const;
    // Each returns the command it ran (null when there was nothing to do).
    const UndoCommand* Undo();
    const UndoCommand* Redo();

    void MarkClean();
    // No position is the saved state any more (the document was never saved).
    void MarkNeverClean();
    bool IsClean() const;
    void Clear();

    std::size_t Size() const { return commands_.size(); }
    std::size_t Position() const { return position_; }
    std::size_t MemoryBytes() const;

private:
    class Group;
    void Changed() const;

    std::vector<std::unique_ptr<UndoCommand>> commands_;
    std::size_t position_ = 0;
    std::optional<std::size_t> clean_;
    std::unique_ptr<Group> group_;
    int groupDepth_ = 0;
    std::function<void()> changed_;
};

}  // namespace quillet::core
