// What a drop does, by source, target and keys: the outcome table as named rows.
#include <gtest/gtest.h>

#include <ostream>

#include "quillet/core/DropDecision.h"

namespace quillet::core {
namespace {

// A source that allows every effect, so that in most rows only source, target and Ctrl decide. The
// rows at the end of the table narrow it to test the limit itself.
constexpr unsigned kAll = kCopy | kMove | kLink;

// Each row gives the full input of a decision and both results: the outcome of the drop and the
// effect shown before it. The target is told relative to the list on screen, so the same tree node
// can be ShownListNode or OtherListNode depending on what is shown.
struct DropCase {
    const char* name;
    DragSource source;
    DropTarget target;
    bool ctrl;
    // A set of effect bits, combined with |, that the source offers. The chosen effect has to be
    // one of them.
    unsigned allowed;
    DropOutcome outcome;
    // Kept apart from the outcome because the two can differ: own_view shows a move while its drop
    // has the empty outcome.
    unsigned over;  // the effect while the drag moves over the target
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// Needs no core, document or dialogs: both functions get everything they decide on as arguments.
class DropDecisionTest : public ::testing::TestWithParam<DropCase> {};

// Both functions get the same four arguments, so a change to the rule in one that is not made in
// the other shows up as a failed row.
TEST_P(DropDecisionTest, TheSourceTheTargetAndCtrlDecide) {
    const DropCase& c = GetParam();
    EXPECT_EQ(DropDecision(c.source, c.target, c.ctrl, c.allowed), c.outcome);
    EXPECT_EQ(DragOverEffect(c.source, c.target, c.ctrl, c.allowed), c.over);
}

using S = DragSource;
using T = DropTarget;
using A = DropAction;
// Without Ctrl the effect is a move, or a link where only a link is allowed; with Ctrl it is a
// copy. Nothing falls back further: a copy-only source without Ctrl gives no effect, and so does
// Ctrl with kMove | kLink. The action depends on source and target: dragging from the shown list
// to another list's node adds names, while an address from another program is added as a host. An
// empty {} is a drop that does nothing, as on a node without a list.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DropDecisionTest,
    ::testing::Values(
        // A site list of this program: the one shown.
        DropCase{"own_view", S::ShownList, T::ShownView, false, kAll, {}, kMove},
        DropCase{"own_view_ctrl",
                 S::ShownList,
                 T::ShownView,
                 true,
                 kAll,
                 {kCopy, A::AddHostToShownList},
                 kCopy},
        DropCase{"own_node", S::ShownList, T::ShownListNode, false, kAll, {}, kNoEffect},
        DropCase{"own_node_ctrl",
                 S::ShownList,
                 T::ShownListNode,
                 true,
                 kAll,
                 {kCopy, A::PasteNamesToShown},
                 kCopy},
        DropCase{"other_node_moves",
                 S::ShownList,
                 T::OtherListNode,
                 false,
                 kAll,
                 {kMove, A::AddNamesToOtherList},
                 kMove},
        DropCase{"other_node_ctrl_copies",
                 S::ShownList,
                 T::OtherListNode,
                 true,
                 kAll,
                 {kCopy, A::AddNamesToOtherList},
                 kCopy},
        DropCase{"another_node", S::ShownList, T::NoListNode, false, kAll, {}, kNoEffect},
        DropCase{"another_node_ctrl", S::ShownList, T::NoListNode, true, kAll, {}, kNoEffect},
        // Another Quillet's list counts as another list.
        DropCase{"other_quillet_on_view",
                 S::OtherQuillet,
                 T::ShownView,
                 false,
                 kAll,
                 {kMove, A::AddHostToShownList},
                 kMove},
        DropCase{"other_quillet_on_shown_node",
                 S::OtherQuillet,
                 T::ShownListNode,
                 false,
                 kAll,
                 {kMove, A::PasteNamesToShown},
                 kMove},
        DropCase{"other_quillet_on_other_node",
                 S::OtherQuillet,
                 T::OtherListNode,
                 true,
                 kAll,
                 {kCopy, A::AddNamesToOtherList},
                 kCopy},
        // An address from another program.
        DropCase{"address_on_view",
                 S::OtherProgram,
                 T::ShownView,
                 false,
                 kAll,
                 {kMove, A::AddHostToShownList},
                 kMove},
        DropCase{"address_on_shown_node",
                 S::OtherProgram,
                 T::ShownListNode,
                 false,
                 kAll,
                 {kMove, A::AddHostToShownList},
                 kMove},
        DropCase{"address_on_other_node",
                 S::OtherProgram,
                 T::OtherListNode,
                 false,
                 kAll,
                 {kMove, A::AddHostToOtherList},
                 kMove},
        DropCase{"address_on_general", S::OtherProgram, T::NoListNode, false, kAll, {}, kNoEffect},
        // The effect rule within what the source allows.
        DropCase{"link_only_source",
                 S::OtherProgram,
                 T::ShownView,
                 false,
                 kLink,
                 {kLink, A::AddHostToShownList},
                 kLink},
        DropCase{"copy_only_source_without_ctrl",
                 S::OtherProgram,
                 T::ShownView,
                 false,
                 kCopy,
                 {},
                 kNoEffect},
        DropCase{"ctrl_without_copy",
                 S::OtherProgram,
                 T::OtherListNode,
                 true,
                 kMove | kLink,
                 {},
                 kNoEffect}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::core
