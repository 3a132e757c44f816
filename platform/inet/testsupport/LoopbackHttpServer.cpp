/*
 * Serves prepared HTTP answers on the loopback address, one request per connection. The
 * constructor opens the socket and starts an accept thread, which gives each connection its own
 * thread; that thread reads the request head, records it, copies the matching route and plays its
 * behaviour. mutex_ guards the routes, the counters and the last-request fields that connection
 * threads share with the caller. Each poll also watches stopFd_, which is never read, so the
 * destructor's single write wakes all the threads and stays visible to them.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace testsupport {
namespace {

// Tested before each read, so a head can pass this by up to one read buffer before it is refused.
constexpr std::size_t kMaxRequestHead = std::size_t{64} * 1024;
// The budget for the whole head, not for one read.
constexpr int kRequestReadTimeoutMs = 5000;

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 410:
            return "Gone";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// length is ignored when chunked is set. Otherwise it is what the client is told to expect, which
// StallMidBody uses to announce more than it sends.
std::string Header(const HttpRoute& route, bool chunked, std::size_t length) {
    std::string head =
        "HTTP/1.1 " + std::to_string(route.status) + " " + ReasonPhrase(route.status) + "\r\n";
    head += "Content-Type: " + route.contentType + "\r\n";
    if (chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    if (!route.location.empty()) head += "Location: " + route.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

// The value of header name (case-insensitive) in a request head, or empty.
std::string HeaderValue(const std::string& head, std::string_view name) {
    // Starting at the first line break skips the request line.
    std::size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        const std::size_t start = pos + 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string_view line(head.data() + start,
                                    (end == std::string::npos ? head.size() : end) - start);
        const std::size_t colon = line.find(':');
        // The equal length keeps "Hos" from matching "Host", and the bounded compare is needed
        // because the view has no NUL at its end.
        if (colon == name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            return std::string(value);
        }
        pos = end;
    }
    return {};
}

}  // namespace

// A failed step returns before the accept thread starts, so the destructor must cope with a server
// that never ran.
LoopbackHttpServer::LoopbackHttpServer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back, so servers running
    // side by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        ::close(fd);
        return;
    }
    port_ = ntohs(addr.sin_port);
    listenFd_ = fd;
    // Started last: the loop reads listenFd_ and stopFd_ without the lock, so both must be set by
    // now. The socket already listens, so clients can connect as soon as the constructor returns.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters: signal stop, join the accept thread, join the connection threads, then close
// the descriptors. Closing them earlier would let a running thread poll a closed or reused number.
LoopbackHttpServer::~LoopbackHttpServer() {
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    // The accept loop has ended, so the list no longer grows.
    for (std::thread& t : connectionThreads_) {
        if (t.joinable()) t.join();
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    if (stopFd_ >= 0) ::close(stopFd_);
}

// The path is appended as given, so it must bring its own leading slash.
std::string LoopbackHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Replaces an earlier route for the same path. A connection that has already copied the old route
// still answers with it.
void LoopbackHttpServer::SetRoute(const std::string& path, HttpRoute route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
}

void LoopbackHttpServer::Serve(const std::string& path, std::string body, int status,
                               std::string contentType) {
    HttpRoute route;
    route.status = status;
    route.body = std::move(body);
    route.contentType = std::move(contentType);
    SetRoute(path, std::move(route));
}

// The body stays empty, so the answer carries Content-Length 0 and the Location header.
void LoopbackHttpServer::Redirect(const std::string& path, std::string location, int status) {
    HttpRoute route;
    route.status = status;
    route.location = std::move(location);
    route.contentType = "text/plain";
    SetRoute(path, std::move(route));
}

void LoopbackHttpServer::NeverAnswer(const std::string& path) {
    HttpRoute route;
    route.behaviour = HttpBehaviour::NeverAnswer;
    SetRoute(path, std::move(route));
}

// Half the body is sent, rounded down: 5 bytes announce 5 and send 2, and a body of one byte sends
// none.
void LoopbackHttpServer::StallMidBody(const std::string& path, std::string body) {
    HttpRoute route;
    route.behaviour = HttpBehaviour::StallMidBody;
    route.body = std::move(body);
    SetRoute(path, std::move(route));
}

void LoopbackHttpServer::StreamForever(const std::string& path) {
    HttpRoute route;
    route.behaviour = HttpBehaviour::StreamForever;
    SetRoute(path, std::move(route));
}

// A request is counted once its head is complete and before it is answered, so a client that has
// its answer finds itself counted.
std::size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requestCount_;
}

// Paths are counted without their query, and also when no route matches them.
std::size_t LoopbackHttpServer::RequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = countsByPath_.find(path);
    return it == countsByPath_.end() ? 0 : it->second;
}

std::string LoopbackHttpServer::LastRequestLine() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRequestLine_;
}

std::string LoopbackHttpServer::LastHost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastHost_;
}

// count is the total since the server started, not a number of further requests. Requests that
// came before the call satisfy it at once; false means the time ran out first.
bool LoopbackHttpServer::WaitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return requestSeen_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return requestCount_ >= count; });
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stop is looked at before the listening socket, so a waiting connection is not accepted
        // once shutdown has begun.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // The thread owns fd and closes it whichever way ServeConnection returns. Finished threads
        // stay in the list until the destructor joins them.
        connectionThreads_.emplace_back([this, fd] {
            ServeConnection(fd);
            ::close(fd);
        });
    }
}

bool LoopbackHttpServer::ReadRequest(int fd, std::string& head) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestReadTimeoutMs);
    char buffer[4096];
    // The blank line can be split between two reads, so the search runs over everything collected
    // so far.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxRequestHead) return false;
        // The remaining time is worked out anew each round, so a client that trickles bytes cannot
        // stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || fds[1].revents != 0) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Returns false when the server is stopping or the peer is gone. There is no time limit: a peer
// that stops reading holds the thread until it hangs up or the server stops.
bool LoopbackHttpServer::SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || fds[1].revents != 0) return false;
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process. MSG_DONTWAIT keeps the waiting in poll, where stopFd_ can
        // interrupt it.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads and drops what the peer sends, since unread bytes would make poll return at once. The
// timeout starts again after each arrival, and -1 waits without limit.
void LoopbackHttpServer::WaitForPeerOrStop(int fd, int timeoutMs) {
    char buffer[1024];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || fds[1].revents != 0) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
}

void LoopbackHttpServer::ServeConnection(int fd) {
    std::string head;
    if (!ReadRequest(fd, head)) return;

    const std::string requestLine = head.substr(0, head.find("\r\n"));
    // "GET /path?query HTTP/1.1": routes are keyed by the path without the query.
    std::string path;
    const std::size_t sp1 = requestLine.find(' ');
    if (sp1 != std::string::npos) {
        const std::size_t sp2 = requestLine.find(' ', sp1 + 1);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so six characters are taken, and
        // the cut at '?' leaves "/a".
        path = requestLine.substr(sp1 + 1,
                                  sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
        path = path.substr(0, path.find('?'));
    }

    HttpRoute route;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++requestCount_;
        ++countsByPath_[path];
        lastRequestLine_ = requestLine;
        lastHost_ = HeaderValue(head, "Host");
        const auto it = routes_.find(path);
        if (it != routes_.end()) {
            // A copy, so the answer can be sent without the lock while SetRoute changes the table.
            route = it->second;
        } else {
            route.status = 404;
            route.body = "not found";
            route.contentType = "text/plain";
        }
    }
    requestSeen_.notify_all();

    switch (route.behaviour) {
        case HttpBehaviour::Respond:
            if (route.delayMs > 0) {
                pollfd stop = {stopFd_, POLLIN, 0};
                // Only stop is watched here, so 0 means the delay has passed; a client that hangs
                // up meanwhile is noticed when sending.
                if (::poll(&stop, 1, route.delayMs) != 0) return;  // stopping (or failed)
            }
            if (SendAll(fd, Header(route, false, route.body.size()) + route.body)) {
                ::shutdown(fd, SHUT_WR);
                // Closing a socket with unread input can reset the connection and cost the client
                // the end of the answer. So the sending side is shut first and the peer gets a
                // second to finish.
                WaitForPeerOrStop(fd, 1000);
            }
            return;
        case HttpBehaviour::NeverAnswer:
            WaitForPeerOrStop(fd, -1);
            return;
        case HttpBehaviour::StallMidBody:
            if (SendAll(fd, Header(route, false, route.body.size()) +
                                route.body.substr(0, route.body.size() / 2))) {
                WaitForPeerOrStop(fd, -1);
            }
            return;
        case HttpBehaviour::StreamForever: {
            if (!SendAll(fd, Header(route, true, 0))) return;
            // The size line is hexadecimal: 1000 stands for the 4096 bytes that follow. No
            // zero-length chunk is ever sent, so the client never sees the body end.
            const std::string chunk = "1000\r\n" + std::string(0x1000, 'x') + "\r\n";
            while (SendAll(fd, chunk)) {
            }
            return;
        }
    }
}

// Overwrites both spellings for the whole process. setenv must not run while another thread reads
// the environment, so call this before such threads start.
void BypassProxiesForLoopback() {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

}  // namespace testsupport
