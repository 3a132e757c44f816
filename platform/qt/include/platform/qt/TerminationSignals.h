// SIGTERM and SIGINT (a session that ends, kill, Ctrl+C in a terminal) end a program the
// way its own quit does instead of killing it on the spot: every event loop stops, the
// program's objects are destroyed in order (so sockets, locks and temporary files go), and
// main returns 128 plus the signal's number, as a shell reports a program ended by it. A
// second signal while that shutdown runs ends the program at once.
//
// One per program, made right after the QApplication (only one may exist at a time):
//
//   QApplication application(argc, argv);
//   platform::qt::TerminationSignals termination;
//   ...
//   return termination.ExitStatus(application.exec());
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform::qt {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    TerminationSignals();
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // status, or 128 + the signal when one ended the program.
    int ExitStatus(int status) const;
    // The signal that ended the program, or 0.
    int Received() const;

private:
    void OnSignal();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform::qt
