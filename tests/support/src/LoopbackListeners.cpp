/*
 * Opens TCP listeners on given addresses for network tests: ordinary ones, one whose queue is kept
 * full, and a port that nobody listens on. Everything builds on Listener::Open, which hands its
 * socket over only after every step has succeeded. Socket owns its descriptor and closes it, so
 * each early return cleans up by itself.
 */
#include "testsupport/LoopbackListeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

// Swapping leaves the old descriptor with `other`, whose destructor closes it.
Socket& Socket::operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
}

Listener Listener::Open(const char* address, std::uint16_t port, int backlog) {
    Listener listener;
    const bool v6 = std::string(address).find(':') != std::string::npos;
    Socket s(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.fd() < 0) return listener;
    sockaddr_storage storage{};
    socklen_t length;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        if (::inet_pton(AF_INET6, address, &in6->sin6_addr) != 1) return listener;
        length = sizeof *in6;
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        if (::inet_pton(AF_INET, address, &in->sin_addr) != 1) return listener;
        length = sizeof *in;
    }
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return listener;
    if (::listen(s.fd(), backlog) != 0) return listener;
    // With port 0 the system picks a free port at bind, and only this call tells which one.
    if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return listener;
    listener.port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                             : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    listener.socket = std::move(s);
    return listener;
}

SilentListener SilentListener::Open() {
    SilentListener silent;
    // Backlog 0 makes the queue as small as it gets, and nothing here accepts, so a place once
    // taken stays taken.
    silent.listener = Listener::Open("127.0.0.1", 0, 0);
    if (!silent.listener.ok()) return silent;
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(silent.listener.port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 3; ++i) {
        Socket filler(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // Non-blocking: EINPROGRESS is the expected answer; the poll below waits.
        static_cast<void>(::connect(filler.fd(), reinterpret_cast<sockaddr*>(&in), sizeof in));
        // The fillers must stay open as long as the listener is to be silent; closing them would
        // give up their hold on the queue.
        silent.fillers.push_back(std::move(filler));
    }
    pollfd first{silent.fillers.front().fd(), POLLOUT, 0};
    ::poll(&first, 1, 2000);  // the first filler takes the queue's only place
    return silent;
}

// The probe closes on return, which frees the port the system had just picked; a connection to it
// is refused while nobody else binds it.
std::uint16_t RefusedPort() {
    Listener probe = Listener::Open("127.0.0.1", 0, 1);
    return probe.port;
}

std::string LoopbackAddress(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace testsupport
