/*
 * Works out what a drag and drop over the editor does, from its source, its target, the Ctrl key
 * and the effects the source allows. DropEffectFor picks the effect, DropDecision adds the action,
 * and DragOverEffect gives the feedback while the drag is still moving.
 */
#include "quillet/core/DropDecision.h"

namespace quillet::core {

unsigned DropEffectFor(bool ctrl, unsigned allowed) {
    // Ctrl insists on a copy and does not fall back to a move or link.
    if (ctrl) return (allowed & kCopy) ? kCopy : kNoEffect;
    if (allowed & kMove) return kMove;
    if (allowed & kLink) return kLink;
    // A source that allows only kCopy ends here when Ctrl is up.
    return kNoEffect;
}

DropOutcome DropDecision(DragSource source, DropTarget target, bool ctrl, unsigned allowed) {
    if (target == DropTarget::NoListNode) return {};
    const unsigned effect = DropEffectFor(ctrl, allowed);
    if (effect == kNoEffect) return {};
    // A drag dropped back onto the list it came from, without Ctrl.
    const bool ownList = source == DragSource::ShownList &&
                         (target == DropTarget::ShownView || target == DropTarget::ShownListNode);
    if (ownList && !ctrl) return {};
    const bool names = source != DragSource::OtherProgram;
    switch (target) {
        case DropTarget::ShownView:
            // The view takes the address: for a drag of sites, the first one.
            return {effect, DropAction::AddHostToShownList};
        case DropTarget::ShownListNode:
            return {effect, names ? DropAction::PasteNamesToShown : DropAction::AddHostToShownList};
        case DropTarget::OtherListNode:
            return {effect,
                    names ? DropAction::AddNamesToOtherList : DropAction::AddHostToOtherList};
        case DropTarget::NoListNode:
            break;
    }
    return {};
}

unsigned DragOverEffect(DragSource source, DropTarget target, bool ctrl, unsigned allowed) {
    // Over the view the own-list rule is not applied, so the feedback can show an effect where
    // DropDecision returns an empty outcome.
    if (target == DropTarget::ShownView) return DropEffectFor(ctrl, allowed);
    return DropDecision(source, target, ctrl, allowed).effect;
}

}  // namespace quillet::core
