// Acts as the user of a modal dialog the code under test opens: once a visible top-level
// window of the given object name shows, the script runs on it (from the dialog's own
// modal loop). A dialog the script leaves open is ended after a while, so that the test
// fails instead of hanging.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

class ModalScript {
public:
    ModalScript(QString objectName, std::function<void(QWidget&)> script);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // How often the script ran (once per opening).
    int Runs() const { return runs_; }
    // Whether the window was visible with the frame `frame` visible too, each time.
    bool OwnerWasShown() const { return ownerShown_; }

private:
    QString objectName_;
    std::function<void(QWidget&)> script_;
    QTimer poll_;
    int runs_ = 0;
    bool ownerShown_ = true;
    int ticks_ = 0;
};

}  // namespace testsupport
