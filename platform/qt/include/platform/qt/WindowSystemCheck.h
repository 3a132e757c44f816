// Whether a program has a window system to show its window on. Qt ends a program that has
// none with an abort inside QApplication's constructor; our programs end instead with their
// own exit status for a window that cannot be created (Tandrel -1, Quillet 0).
#pragma once

#include <optional>
#include <string>

namespace platform::qt {

// Looks for a Qt platform that can start, choosing the candidates as QGuiApplication
// does: "-platform NAME" on the command line, else QT_QPA_PLATFORM, else Wayland when
// WAYLAND_DISPLAY is set or the session is a Wayland one, then X11. X11 needs a display
// whose socket answers, Wayland its plugin and a compositor socket that answers; any
// other platform only its plugin. A display on another host is taken as able to start
// (it is not probed over the network). Returns nothing when one may start, else why none can.
std::optional<std::string> WhyNoWindowSystem(int argc, char** argv);

// For what the check cannot foresee (a display that refuses the connection later):
// turns Qt's fatal "no Qt platform plugin could be initialized" into the process ending
// with exitCode instead of an abort, and a display that drops the connection before Qt's
// first request into the same end instead of death by SIGPIPE (ignored until
// WindowSystemStarted). Call before constructing QApplication.
void EndWithoutWindowSystemAs(int exitCode);

// Call once QApplication is constructed: gives SIGPIPE its default action back, so the
// programs this one starts (the browser, the desktop's opener, a new instance) do not
// inherit it ignored.
void WindowSystemStarted();

}  // namespace platform::qt
