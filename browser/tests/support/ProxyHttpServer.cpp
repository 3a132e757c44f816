#include "ProxyHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace testsupport {
namespace {

constexpr int kPollMs = 50;
// A client that sends nothing for this long is dropped, so no connection thread lingers.
constexpr auto kIdleLimit = std::chrono::seconds(10);
constexpr std::size_t kMaxHeaderBytes = std::size_t{64} * 1024;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Key(const std::string& host, const std::string& path) { return Lower(host) + path; }

const char* ReasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Splits the request target into host and path. Proxy requests carry an absolute URL;
// direct ones carry the path and a Host header.
void ParseTarget(const std::string& target, const std::string& hostHeader, std::string& host,
                 std::string& path) {
    const std::string http = "http://";
    if (target.compare(0, http.size(), http) == 0) {
        std::size_t slash = target.find('/', http.size());
        host = target.substr(http.size(),
                             slash == std::string::npos ? std::string::npos : slash - http.size());
        path = slash == std::string::npos ? "/" : target.substr(slash);
    } else {
        host = hostHeader;
        path = target;
    }
    std::size_t colon = host.find(':');
    if (colon != std::string::npos) host.resize(colon);
    host = Lower(host);
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    std::string lowerHead = Lower(head);
    std::string needle = "\r\n" + Lower(name) + ":";
    std::size_t at = lowerHead.find(needle);
    if (at == std::string::npos) return {};
    std::size_t begin = at + needle.size();
    std::size_t end = head.find("\r\n", begin);
    std::string value = head.substr(begin, end - begin);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

}  // namespace

ProxyHttpServer::ProxyHttpServer() = default;

ProxyHttpServer::~ProxyHttpServer() { Stop(); }

bool ProxyHttpServer::Start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void ProxyHttpServer::Stop() {
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void ProxyHttpServer::SetPage(const std::string& host, const std::string& path, Page page) {
    std::lock_guard lock(mutex_);
    pages_[Key(host, path)] = std::move(page);
}

void ProxyHttpServer::SetHtml(const std::string& host, const std::string& path,
                              const std::string& html) {
    Page page;
    page.body = html;
    SetPage(host, path, std::move(page));
}

void ProxyHttpServer::SetImage(const std::string& host, const std::string& path) {
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
        0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    Page page;
    page.contentType = "image/png";
    page.body.assign(reinterpret_cast<const char*>(kPng), sizeof kPng);
    SetPage(host, path, std::move(page));
}

std::vector<std::string> ProxyHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ProxyHttpServer::WasRequested(const std::string& host, const std::string& path) const {
    std::string key = Key(host, path);
    std::lock_guard lock(mutex_);
    return std::find(requests_.begin(), requests_.end(), key) != requests_.end();
}

void ProxyHttpServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

bool ProxyHttpServer::Lookup(const std::string& host, const std::string& path, Page& page) const {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(Key(host, path));
    // A page answers every query of its path unless the query has a page of its own.
    if (it == pages_.end()) it = pages_.find(Key(host, path.substr(0, path.find('?'))));
    if (it == pages_.end()) return false;
    page = it->second;
    return true;
}

void ProxyHttpServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

// One request per connection ("Connection: close"): the engine opens as many as it needs.
void ProxyHttpServer::Serve(int fd) {
    std::string head;
    auto idleSince = std::chrono::steady_clock::now();
    while (!stopping_ && head.find("\r\n\r\n") == std::string::npos &&
           head.size() < kMaxHeaderBytes) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, kPollMs);
        if (ready == 0) {
            if (std::chrono::steady_clock::now() - idleSince > kIdleLimit) break;
            continue;
        }
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
        idleSince = std::chrono::steady_clock::now();
    }
    std::size_t end = head.find("\r\n\r\n");
    if (end != std::string::npos) {
        std::string requestLine = head.substr(0, head.find("\r\n"));
        std::size_t sp1 = requestLine.find(' ');
        std::size_t sp2 = requestLine.find(' ', sp1 + 1);
        std::string target =
            sp1 == std::string::npos ? std::string() : requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        std::string host, path;
        ParseTarget(target, HeaderValue(head.substr(0, end + 2), "Host"), host, path);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(host + path);
        }
        Page page;
        if (!Lookup(host, path, page)) {
            page.status = 404;
            page.contentType = "text/plain";
            page.body = "not found";
        }
        std::string response = "HTTP/1.1 " + std::to_string(page.status) + " " +
                               ReasonFor(page.status) + "\r\nContent-Type: " + page.contentType +
                               "\r\nContent-Length: " + std::to_string(page.body.size()) +
                               "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                               page.body;
        SendAll(fd, response);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace testsupport
