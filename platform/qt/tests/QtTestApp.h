// One QApplication for the whole test process, made on first use (test listing never
// makes one). The offscreen platform comes from the test's environment.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace testsupport {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt objects must not outlive it at process exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs `action` once the modal widget of type W is showing (polled from the event loop,
// at most `tries` times, 10 ms apart), so a test can act as the user inside exec().
template <typename W>
void WhenModal(std::function<void(W*)> action, int tries = 300) {
    QTimer::singleShot(10, [action, tries] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            action(w);
        } else if (tries > 0) {
            WhenModal<W>(action, tries - 1);
        }
    });
}

}  // namespace testsupport
