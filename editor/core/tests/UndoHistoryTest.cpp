// The history: the order of Undo and Redo, the saved state, groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quillet/core/UndoHistory.h"

namespace quillet::core {
namespace {

using ::testing::ElementsAre;

// A step that changes nothing and only writes to a log, so a test can read the order in which the
// history calls its steps. With document false it stands for a step that changes only the view.
class LoggedStep final : public UndoCommand {
public:
    LoggedStep(std::vector<std::string>& log, std::string name, bool document = true)
        : log_(log), name_(std::move(name)), document_(document) {}
    void Undo() override { log_.push_back("undo " + name_); }
    void Redo() override { log_.push_back("redo " + name_); }
    std::string Name() const override { return name_; }
    ChangeTarget Target() const override { return ChangeTarget::AllowedList; }
    bool ChangesDocument() const override { return document_; }
    // A fixed size, so that the total of a group can be checked: two steps must give at least 200.
    std::size_t MemoryBytes() const override { return 100; }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool document_;
};

class UndoHistoryTest : public ::testing::Test {
protected:
    void Push(const std::string& name, bool document = true) {
        history.Push(std::make_unique<LoggedStep>(log, name, document));
    }
    // Declared before history because the steps hold a reference to it: members are destroyed in
    // reverse order, so the steps go first.
    std::vector<std::string> log;
    UndoHistory history;
};

TEST_F(UndoHistoryTest, UndoGoesBackRedoForwardAndANewStepDropsWhatWasUndone) {
    int changes = 0;
    history.SetChangedCallback([&] { ++changes; });
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Undo(), nullptr);
    Push("a");
    Push("b");
    Push("c");
    EXPECT_EQ(history.NextUndo()->Name(), "c");
    history.Undo();
    history.Undo();
    EXPECT_EQ(history.NextRedo()->Name(), "b");
    history.Redo();
    EXPECT_THAT(log, ElementsAre("undo c", "undo b", "redo b"));
    Push("d");  // c can no longer be redone
    EXPECT_FALSE(history.CanRedo());
    // a, b and d: c was dropped when d was pushed.
    EXPECT_EQ(history.Size(), 3u);
    history.Undo();
    EXPECT_EQ(history.NextUndo()->Name(), "b");
    // Four pushes, three undos and one redo make 8. The Undo on the empty history at the start did
    // nothing and is not counted.
    EXPECT_EQ(changes, 8) << "every push, undo and redo is told";
}

TEST_F(UndoHistoryTest, TheSavedStateIsWhereTheDocumentWasSavedWhateverTheViewDid) {
    EXPECT_FALSE(history.IsClean()) << "never saved";
    Push("add");
    history.MarkClean();
    EXPECT_TRUE(history.IsClean());
    Push("sort", false);
    EXPECT_TRUE(history.IsClean()) << "a sort leaves the document as it was saved";
    Push("delete");
    EXPECT_FALSE(history.IsClean());
    history.Undo();
    EXPECT_TRUE(history.IsClean());
    // These two undo the sort and then the add. Passing the sort keeps the state clean; passing
    // the add goes behind the saved state.
    history.Undo();
    history.Undo();
    EXPECT_FALSE(history.IsClean()) << "before the saved state";
    history.Redo();
    EXPECT_TRUE(history.IsClean());
    // A step made while the saved state is undone makes it unreachable.
    history.Undo();
    // The new step drops the add that led to the saved state. The history is again one step long
    // after the Redo, but it is a different step, so the number of steps alone must not decide.
    Push("rename");
    history.Undo();
    history.Redo();
    EXPECT_FALSE(history.IsClean());
    history.MarkNeverClean();
    history.Undo();
    EXPECT_FALSE(history.IsClean());
}

TEST_F(UndoHistoryTest, AGroupIsOneStepUndoneBackwards) {
    history.BeginGroup("Move");
    Push("add there");
    history.BeginGroup("inner");  // nested groups join the outer one
    Push("remove here");
    history.EndGroup();
    EXPECT_EQ(history.Size(), 0u) << "nothing is a step before the group ends";
    history.EndGroup();
    ASSERT_EQ(history.Size(), 1u);
    EXPECT_EQ(history.NextUndo()->Name(), "Move");
    EXPECT_GE(history.MemoryBytes(), 200u);
    history.Undo();
    history.Redo();
    // Undo runs the steps of the group last to first, and Redo first to last, so each finds the
    // state it was made on.
    EXPECT_THAT(log, ElementsAre("undo remove here", "undo add there", "redo add there",
                                 "redo remove here"));
    // An empty group leaves no step; a group of one is that step.
    history.BeginGroup("Empty");
    history.EndGroup();
    history.BeginGroup("Single");
    Push("alone");
    history.EndGroup();
    // The Move and the step "alone"; a group of one keeps the name of its step and not that of the
    // group.
    EXPECT_EQ(history.Size(), 2u);
    EXPECT_EQ(history.NextUndo()->Name(), "alone");
}

TEST_F(UndoHistoryTest, ClearForgetsEverything) {
    Push("a");
    history.MarkClean();
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    // Clear forgets the saved state too, so an empty history does not count as clean.
    EXPECT_FALSE(history.IsClean());
    EXPECT_EQ(history.MemoryBytes(), 0u);
}

}  // namespace
}  // namespace quillet::core
