// Icon resources by id: each program registers the pictures behind its resource ids (from
// its own SVG resources), and the kit finds them for dialog icons, icon buttons, window
// icons and HICON values (WinUser.h).
//
// GUI thread only.
#pragma once

#include <QIcon>
#include <QString>

namespace platform::qt {

void RegisterIcon(int resourceId, const QIcon& icon);
// Convenience: an icon from a file or Qt resource path (":/icons/x.svg").
void RegisterIconFile(int resourceId, const QString& path);
void UnregisterIcon(int resourceId);
// A null QIcon for an id nobody registered.
QIcon IconFor(int resourceId);
bool HasIcon(int resourceId);

}  // namespace platform::qt
