/*
 * Runs client sockets and the Qt event loop on one thread, so a server driven by that loop can
 * answer while a test waits. Ask and SeesClosed pass their non-blocking socket steps to SpinUntil
 * as a condition, which it polls between short rounds of event processing. Bytes that arrive after
 * an answer line stay in pending_ for the next Ask, while SeesClosed drops whatever it reads.
 */
#include "ChannelTestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

QCoreApplication& CoreApp() {
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "palisar_browser_channel_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

void Spin(int ms) {
    CoreApp();
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool SpinUntil(const std::function<bool()>& done, int ms) {
    CoreApp();
    QDeadlineTimer deadline(ms);
    while (!done()) {
        // One last look, so a condition met during the final round still counts.
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

RawClient::RawClient(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct is zeroed and the copy stops one byte short of the array, so the path stays
    // terminated.
    std::memcpy(
        address.sun_path, name.constData(),
        std::min<std::size_t>(static_cast<std::size_t>(name.size()), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

long RawClient::WriteSome(const std::string& bytes) {
    if (fd_ < 0) return -1;
    ssize_t wrote = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // A full socket counts as 0 bytes written, so Ask tries again on its next round; -1 ends its
    // wait.
    return wrote < 0 ? (errno == EAGAIN ? 0 : -1) : static_cast<long>(wrote);
}

std::string RawClient::Ask(const std::string& request, int ms) {
    if (fd_ < 0) return "<none>";
    std::string line = request + "\n";
    std::size_t sent = 0;
    std::string answer = "<none>";
    SpinUntil(
        [&] {
            if (sent < line.size()) {
                // Resumes after a partial write: if 4 of 10 bytes went out, this round sends from
                // offset 4.
                long wrote = WriteSome(line.substr(sent));
                if (wrote < 0) return true;
                sent += static_cast<std::size_t>(wrote);
            }
            char buffer[4096];
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) pending_.append(buffer, static_cast<std::size_t>(got));
            if (got == 0) return true;
            auto end = pending_.find('\n');
            if (end == std::string::npos) return false;
            answer = pending_.substr(0, end);
            // Takes the newline too: "a\nb" answers "a" and leaves "b" as the start of the next
            // line.
            pending_.erase(0, end + 1);
            return true;
        },
        ms);
    return answer;
}

bool RawClient::SeesClosed(int ms) {
    if (fd_ < 0) return true;
    return SpinUntil(
        [&] {
            char buffer[4096];
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            return got == 0 || (got < 0 && errno != EAGAIN);
        },
        ms);
}

}  // namespace testsupport
