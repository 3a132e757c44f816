// A loopback HTTP server for the browser's end-to-end tests. The engine is pointed at it as
// its proxy, so every host name (www.example.com, ads.example.net, ...) reaches it; it answers
// from a table of pages keyed by host and path and remembers which requests it saw.
//
// It runs on its own threads so that a test whose GUI thread sits in a modal dialog or a
// nested event loop still gets its pages. Listens on 127.0.0.1 only.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ProxyHttpServer {
public:
    struct Page {
        std::string contentType = "text/html; charset=utf-8";
        std::string body;
        int status = 200;
    };

    ProxyHttpServer();
    ~ProxyHttpServer();
    ProxyHttpServer(const ProxyHttpServer&) = delete;
    ProxyHttpServer& operator=(const ProxyHttpServer&) = delete;

    // Binds 127.0.0.1 on a free port and starts serving. False when the socket cannot be set up.
    bool Start();
    void Stop();
    std::uint16_t Port() const { return port_; }

    // host is compared case-insensitively; path may include a query ("/a.png?x=1"); a
    // request whose path and query have no page gets the page of its path.
    void SetPage(const std::string& host, const std::string& path, Page page);
    void SetHtml(const std::string& host, const std::string& path, const std::string& html);
    // A small valid PNG image (1x1 pixel).
    void SetImage(const std::string& host, const std::string& path);

    // "host/path" of every request seen so far, in arrival order (host lower-cased).
    std::vector<std::string> Requests() const;
    bool WasRequested(const std::string& host, const std::string& path) const;
    void ClearRequests();

private:
    void AcceptLoop();
    void Serve(int fd);
    bool Lookup(const std::string& host, const std::string& path, Page& page) const;

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
};

}  // namespace testsupport
