// A small HTTP/1.1 server for tests, listening on 127.0.0.1 at an ephemeral port in the
// test process itself. Every path answers with a scripted behaviour: a document with a
// status, a redirect, or one of the misbehaviours a fetcher must survive (never answering,
// stalling in the middle of the body, streaming without end). Unknown paths answer 404.
//
// One request per connection ("Connection: close"); each connection is served on its own
// thread so a stalled answer does not hold up the others. The server counts requests and
// records the last request line and Host header. The destructor wakes and joins every
// thread, also those stalled on purpose, so a test never leaves a thread behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

enum class HttpBehaviour {
    Respond,        // status, headers and the whole body
    NeverAnswer,    // reads the request and sends nothing until the client leaves
    StallMidBody,   // promises the body's length, sends half of it, then nothing
    StreamForever,  // chunked body without end, until the client leaves
};

struct HttpRoute {
    HttpBehaviour behaviour = HttpBehaviour::Respond;
    int status = 200;
    std::string body;
    std::string contentType = "application/xml";
    std::string location;  // sent as the Location header when not empty
    int delayMs = 0;       // Respond: waits this long (or until the server stops) first
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the socket could not be set up; every test using it should check.
    bool IsRunning() const { return listenFd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path (which should start with '/').
    std::string Url(std::string_view path) const;

    void SetRoute(const std::string& path, HttpRoute route);
    void Serve(const std::string& path, std::string body, int status = 200,
               std::string contentType = "application/xml");
    void Redirect(const std::string& path, std::string location, int status = 302);
    void NeverAnswer(const std::string& path);
    void StallMidBody(const std::string& path, std::string body);
    void StreamForever(const std::string& path);

    // Requests whose request line was read, in total and per path.
    std::size_t RequestCount() const;
    std::size_t RequestCount(const std::string& path) const;
    std::string LastRequestLine() const;
    std::string LastHost() const;
    // Waits at most timeoutMs for the request count to reach count.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;

private:
    void AcceptLoop();
    void ServeConnection(int fd);
    bool ReadRequest(int fd, std::string& head);
    bool SendAll(int fd, std::string_view data);
    // Sleeps until the peer closes, the server stops, or timeoutMs passes (-1: no limit).
    void WaitForPeerOrStop(int fd, int timeoutMs);

    int listenFd_ = -1;
    int stopFd_ = -1;  // eventfd; readable once the server is stopping
    std::uint16_t port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable requestSeen_;
    std::map<std::string, HttpRoute> routes_;
    std::map<std::string, std::size_t> countsByPath_;
    std::size_t requestCount_ = 0;
    std::string lastRequestLine_;
    std::string lastHost_;
    std::vector<std::thread> connectionThreads_;
};

// Makes every later request of this process to 127.0.0.1 and localhost go straight to the
// server, never to a proxy the environment names (no_proxy and NO_PROXY). The environment is
// process-wide: call it before any thread that reads it starts (SetUpTestSuite).
void BypassProxiesForLoopback();

}  // namespace testsupport
