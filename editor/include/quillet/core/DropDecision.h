// What a drop of sites does, as a pure function of where the drag came from, where it is
// dropped and the keys held: the effect the target answers and the edit it makes.
//
// Effect rule (both targets): while Ctrl is held, copy; otherwise move together with link,
// which is a move when the source allows moving and a link when it allows only linking. What
// the source does not allow is no drop.
//
// What a drop does, by where the drag came from and where it is dropped:
// - the shown list, onto its own view: nothing; with Ctrl, its first site again, numbered,
//   with the editor open;
// - the shown list, onto its own node: refused; with Ctrl, its names into the list again
//   (nothing new comes);
// - the shown list, onto the other list's node: its names into that list; without Ctrl the
//   effect is a move, and the source takes them out of its own list afterwards;
// - another Quillet's list, onto the shown view: the host of its first site, numbered, with
//   the editor open; onto a list's node: its names into that list (and into the rows when
//   that list is shown);
// - another program (an address), onto the shown view or its node: the host, numbered, with
//   the editor open; onto the node of the hidden list: the host into that list unless it is
//   there;
// - anything, onto another node or beside the nodes: refused.
//
// A drag over the view takes the effect rule alone (a drop back onto its own view is
// refused only when it happens).
#pragma once

namespace quillet::core {

enum class DragSource {
    ShownList,     // a site list of this program: the one shown, where every drag starts
    OtherQuillet,  // a site list of another Quillet process
    OtherProgram,  // an address (a link dragged from a browser)
};

enum class DropTarget {
    ShownView,      // the shown site list
    ShownListNode,  // the tree node of the shown list (the selected node)
    OtherListNode,  // the tree node of the other list
    NoListNode,     // any other node, or beside the nodes
};

// The effects a source allows and a target answers (DROPEFFECT_COPY, _MOVE, _LINK).
enum DropEffects : unsigned { kNoEffect = 0, kCopy = 1, kMove = 2, kLink = 4 };

enum class DropAction {
    Nothing,
    AddHostToShownList,   // the host of the address, numbered, the editor open on it
    PasteNamesToShown,    // the names text, as Paste adds it
    AddNamesToOtherList,  // the names text, into the document's other list
    AddHostToOtherList,   // the host of the address, into the document's other list
};

struct DropOutcome {
    unsigned effect = kNoEffect;  // one effect, or kNoEffect when refused
    DropAction action = DropAction::Nothing;
    bool operator==(const DropOutcome&) const = default;
};

// The effect rule within what the source allows.
unsigned DropEffectFor(bool ctrl, unsigned allowed);

// What a drop does.
DropOutcome DropDecision(DragSource source, DropTarget target, bool ctrl, unsigned allowed);

// The effect a target answers while the drag moves over it.
unsigned DragOverEffect(DragSource source, DropTarget target, bool ctrl, unsigned allowed);

}  // namespace quillet::core
