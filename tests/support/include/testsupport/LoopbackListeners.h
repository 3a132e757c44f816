// Loopback listeners for the tests and benchmarks of the connection check and of the
// hyperlink check built on it: one whose kernel completes every handshake, one that never
// completes another (so a connection attempt to it waits for its own bound), and a port on
// which nothing listens. Nothing leaves the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A socket owned by the test.
class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A listening socket on a loopback address. The kernel completes the handshake of every
// connection while the accept queue has room, so nothing needs to accept.
struct Listener {
    Socket socket;
    std::uint16_t port = 0;

    // `address` is a numeric IPv4 or IPv6 address; port 0 picks a free one. ok() is false
    // when the socket could not be made, bound or put to listen.
    static Listener Open(const char* address, std::uint16_t port, int backlog);
    bool ok() const { return socket.fd() >= 0; }
};

// A listener that never completes another handshake: its backlog is 0 and connections
// that nobody accepts fill its queue, so the kernel drops every further SYN and the
// client waits until its own time-out (Linux drops, rather than refuses, SYNs to a full
// accept queue while net.ipv4.tcp_abort_on_overflow is 0, the default).
struct SilentListener {
    Listener listener;
    std::vector<Socket> fillers;

    static SilentListener Open();
};

// A port on 127.0.0.1 on which nothing listens: bound once to learn a free number, then
// closed.
std::uint16_t RefusedPort();

// "http://127.0.0.1:PORT/".
std::string LoopbackAddress(std::uint16_t port);

}  // namespace testsupport
