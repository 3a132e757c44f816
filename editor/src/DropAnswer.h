// A widget's answer to a drag event (enter, move or drop), as the drop targets decide it:
// the effect they chose, or no drop at all. The tree and the site lists answer alike.
#pragma once

#include <QDropEvent>

namespace editor {

inline void AnswerDrop(QDropEvent* event, Qt::DropAction effect) {
    if (effect == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(effect);
    event->accept();
}

}  // namespace editor
