/*
 * Takes pictures of a widget for tests and writes them as PNG files, reporting each outcome on
 * stderr.
 */
#include "testsupport/WindowPicture.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace testsupport {

QPixmap GrabWindow(QWidget& window, bool wholeScreen) {
    // Off xcb the widget renders itself and wholeScreen has no effect; on xcb the pixels come from
    // the screen, window frame included.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return window.grab();
    QScreen* screen = window.screen();
    const QRect area = wholeScreen ? screen->geometry() : window.frameGeometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

bool SavePicture(const QPixmap& picture, const QString& path) {
    const bool saved = picture.save(path, "PNG");
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

bool SaveWindowPicture(QWidget& window, const QString& path, bool wholeScreen) {
    QApplication::processEvents();
    return SavePicture(GrabWindow(window, wholeScreen), path);
}

}  // namespace testsupport
