/*
 * Gives widgets opaque HWND values and finds the one from the other. Two maps, one for each
 * direction, are filled together by HwndFor and emptied together when the widget is destroyed; one
 * mutex guards both. HwndFor creates a handle on first use, while the other functions only look
 * up.
 */
#include "platform/qt/WindowRegistry.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace platform::qt {
namespace {

struct Registry {
    std::mutex mutex;
    // Raised by 4 before use, so the first handle is 0x20004; a number is not handed out again
    // after its widget is gone.
    std::uintptr_t next = 0x20000;
    std::map<HWND, QPointer<QWidget>> widgets;
    // Keyed by QObject because destroyed hands over a QObject pointer, when the QWidget part no
    // longer exists.
    std::map<const QObject*, HWND> handles;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

HWND HwndFor(QWidget* widget) {
    if (!widget) return nullptr;
    Registry& r = TheRegistry();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.handles.find(widget);
        if (it != r.handles.end()) return it->second;
    }
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(r.mutex);
        r.next += 4;
        hwnd = reinterpret_cast<HWND>(r.next);
        r.widgets[hwnd] = widget;
        r.handles[widget] = hwnd;
    }
    // Emitted from ~QObject: the handle dies with the widget, before its memory is reused.
    QObject::connect(widget, &QObject::destroyed, [hwnd](QObject* gone) {
        Registry& reg = TheRegistry();
        std::lock_guard lock(reg.mutex);
        reg.widgets.erase(hwnd);
        reg.handles.erase(gone);
    });
    return hwnd;
}

HWND FindHwnd(const QWidget* widget) {
    if (!widget) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.handles.find(widget);
    return it == r.handles.end() ? nullptr : it->second;
}

// The QPointer reads as null once the widget is being destroyed, even if its entry is still there.
QWidget* WidgetFor(HWND hwnd) {
    if (!hwnd) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.widgets.find(hwnd);
    return it == r.widgets.end() ? nullptr : it->second.data();
}

bool IsLiveWindow(HWND hwnd) {
    if (!hwnd) return false;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.widgets.count(hwnd) != 0;
}

}  // namespace platform::qt
