#include "Centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace platform::qt {

void CentreWindow(QWidget* window, QWidget* reference) {
    if (!window) return;
    window = window->window();
    if (reference) reference = reference->window();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    const QRect area = reference && reference->isVisible() ? reference->frameGeometry() : work;
    if (!area.isValid()) return;
    // Before the first show the frame is unknown; the client size stands in for it.
    const QSize frame = window->isVisible() ? window->frameGeometry().size() : window->size();
    QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (work.isValid()) {
        topLeft.setX(std::clamp(topLeft.x(), work.left(),
                                std::max(work.left(), work.right() - frame.width() + 1)));
        topLeft.setY(std::clamp(topLeft.y(), work.top(),
                                std::max(work.top(), work.bottom() - frame.height() + 1)));
    }
    window->move(topLeft);  // a top-level's position is its frame's
}

}  // namespace platform::qt
