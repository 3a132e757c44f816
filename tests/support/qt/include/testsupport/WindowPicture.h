// Pictures of top-level windows for the screenshot tools. Under a real X server (the xcb
// platform, e.g. xvfb-run) the picture is taken from the screen, so it shows what the server
// drew, frame included; on other platforms (offscreen) the widget paints itself.
#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace testsupport {

// The window's picture; with `wholeScreen` under X, the whole screen it stands on.
QPixmap GrabWindow(QWidget& window, bool wholeScreen = false);

// Writes `picture` to `path` as PNG and says on standard error whether it did.
bool SavePicture(const QPixmap& picture, const QString& path);

// GrabWindow then SavePicture, once the pending events (a repaint) have run.
bool SaveWindowPicture(QWidget& window, const QString& path, bool wholeScreen = false);

}  // namespace testsupport
