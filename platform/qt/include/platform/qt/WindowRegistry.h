// Window handles for Qt widgets: every top-level window, dialog and dialog control the kit
// hands to platform code gets an HWND here, and IsWindow is true exactly while its widget
// lives. Handles are small counters, never widget addresses, so a stale handle can never
// reach a new widget that happens to reuse the memory.
//
// Thread-safe: lookups may come from any thread (the filter's quit threads poll IsWindow);
// the widget itself must only be used on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ComTypes.h"

namespace platform::qt {

// The widget's handle, registering it on first use. Unregistered when it is destroyed.
HWND HwndFor(QWidget* widget);
// The handle if the widget has one, else null (no registration).
HWND FindHwnd(const QWidget* widget);
// The live widget behind a handle, or null. Call on the GUI thread.
QWidget* WidgetFor(HWND hwnd);
bool IsLiveWindow(HWND hwnd);

}  // namespace platform::qt
