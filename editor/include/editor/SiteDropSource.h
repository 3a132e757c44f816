// The source side of a drag of sites out of a site list (IDropSource with DoDragDrop): it
// runs the drag with Qt's QDrag until the user drops or cancels and gives the final
// effect. Qt keeps the source's rules itself: Esc cancels, releasing the left button drops,
// and the cursors are the system's (DRAGDROP_S_USEDEFAULTCURSORS).
//
// A drag needs a pointer that moves; tests that simulate one replace the drag loop with a
// runner of their own (the mouse never moves on the offscreen platform), which delivers
// drag events to a target and answers the effect the target chose.
#pragma once

#include <QMimeData>
#include <functional>
#include <memory>

class QWidget;

namespace editor {

class SiteDropSource {
public:
    using Runner = std::function<Qt::DropAction(QWidget* source, const QMimeData& data,
                                                Qt::DropActions allowed)>;

    // Runs the drag from `source` with `allowed` effects; returns the effect of the drop,
    // Qt::IgnoreAction when it was cancelled or refused.
    static Qt::DropAction DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                                     Qt::DropActions allowed);
    // Whether an effect asks the source to complete a move (DROPEFFECT_MOVE).
    static bool IsMove(Qt::DropAction effect) {
        return effect == Qt::MoveAction || effect == Qt::TargetMoveAction;
    }

    // Test seam: while set, DoDragDrop calls the runner instead of QDrag.
    static void SetRunner(Runner runner);
};

}  // namespace editor
