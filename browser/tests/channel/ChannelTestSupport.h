// The automation channel's tests run without the engine: one Qt core application for the
// event loop, a private runtime folder per test, and raw client sockets that do exactly
// what a test tells them (write without reading, never close...).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <string>

#include "testsupport/ScratchUser.h"

namespace testsupport {

// The process's application object, made on first use.
QCoreApplication& CoreApp();
// Runs the event loop for ms.
void Spin(int ms);
// Runs the event loop until done() or the time is up; done() at the end.
bool SpinUntil(const std::function<bool()>& done, int ms = 10000);

// A client end made with the socket calls themselves, non-blocking.
class RawClient {
public:
    explicit RawClient(const QString& path);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Writes what the socket takes now; the number of bytes written.
    long WriteSome(const std::string& bytes);
    // Sends a request and reads its answer line, running the event loop meanwhile;
    // "<none>" when none came.
    std::string Ask(const std::string& request, int ms = 10000);
    // True once the peer closed the connection (a read gives end of file).
    bool SeesClosed(int ms = 10000);

private:
    int fd_ = -1;
    std::string pending_;
};

}  // namespace testsupport
