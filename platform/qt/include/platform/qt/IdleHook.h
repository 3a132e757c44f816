// Idle processing of the thread's event loop, as the window kit's message loop calls its
// idle handlers: once whenever the loop has handled what was waiting and is about to wait
// for more (QAbstractEventDispatcher::aboutToBlock), never from a timer, so an idle program
// sleeps in the kernel and uses no processor time.
//
// Kept: a pass runs only after an event that arms it; mouse movement, hovering, painting
// and timer events (the window system's own timers: caret blinking, tool-tip delays) do not
// arm one, nor does Qt's bookkeeping of its object tree (children added and removed,
// polishing, deferred deletion); every other event does, posted calls included. The first
// pass comes when the loop first waits. Events that a pass itself causes do not arm the
// next one.
//
// Nested loops (modal dialogs, menus) wait on the same dispatcher, so passes run there too.
// GUI thread only.
#pragma once

#include <QObject>
#include <functional>

namespace platform::qt {

class IdleHook : public QObject {
    Q_OBJECT

public:
    explicit IdleHook(std::function<void()> onIdle, QObject* parent = nullptr);
    ~IdleHook() override;
    IdleHook(const IdleHook&) = delete;
    IdleHook& operator=(const IdleHook&) = delete;

    // Passes run so far.
    long long Passes() const { return passes_; }
    bool Armed() const { return armed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAboutToBlock();

    std::function<void()> onIdle_;
    bool armed_ = true;
    bool inPass_ = false;
    long long passes_ = 0;
};

}  // namespace platform::qt
