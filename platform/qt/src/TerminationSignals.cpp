#include "platform/qt/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

namespace platform::qt {
namespace {

constexpr std::array<int, 2> kSignals = {SIGTERM, SIGINT};

// The pipe from the handler to the event loop, and the signal that came first.
int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gReceived = 0;

// Only async-signal-safe calls here.
void OnTerminationSignal(int signal) {
    if (gReceived != 0) {
        // The shutdown the first one began takes too long: the default action now.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    gReceived = signal;
    const char byte = 1;
    const int saved = errno;
    (void)::write(gPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnSignal);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (const int signal : kSignals) ::signal(signal, SIG_DFL);
    delete notifier_;
    for (int& fd : gPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::OnSignal() {
    char bytes[16];
    while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    // Every event loop ends, modal ones too, and the program unwinds from main.
    QCoreApplication::exit(0);
}

int TerminationSignals::Received() const { return gReceived; }

int TerminationSignals::ExitStatus(int status) const {
    return gReceived != 0 ? 128 + gReceived : status;
}

}  // namespace platform::qt
