#include "browser/AutomationChannel.h"

#include "browser/AutomationProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace browser::automation {
namespace {

// How often the channel looks whether its socket file is still there.
constexpr int kWatchIntervalMs = 1000;
// A pause before trying again when not even the spare descriptor can be had back.
constexpr int kRetryMs = 100;
// Beyond the longest line, a peer's requests wait in the kernel, not in the browser.
constexpr qint64 kReadBuffer = qint64{2} * kMaxLineBytes;

int OpenSpare() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ChannelLimits DefaultChannelLimits() { return {kMaxConnections, kMaxPendingOutputBytes}; }

bool ServeLines(QIODevice& device, const AnswerFn& answer, qint64 maxPendingOutput) {
    // The line is looked for in a peek and then read at its own length: reading with the
    // longest length allowed would allocate that much for every line.
    char peeked[kMaxLineBytes + 1];
    while (device.bytesToWrite() <= maxPendingOutput && device.canReadLine()) {
        const qint64 seen = device.peek(peeked, sizeof peeked);
        const void* end =
            seen > 0 ? std::memchr(peeked, '\n', static_cast<std::size_t>(seen)) : nullptr;
        if (end == nullptr) return false;
        QByteArray line = device.read(static_cast<const char*>(end) - peeked + 1);
        if (!line.endsWith('\n')) return false;
        line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        device.write(answer(line.trimmed()) + '\n');
    }
    return device.canReadLine() || device.bytesAvailable() <= kMaxLineBytes;
}

AutomationChannel::AutomationChannel(AnswerFn answer, ChannelLimits limits, QObject* parent)
    : QObject(parent), answer_(std::move(answer)), limits_(limits) {}

AutomationChannel::~AutomationChannel() {
    for (QLocalSocket* socket : connections_) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    connections_.clear();
    CloseListener();
    CloseFd(spareFd_);
}

bool AutomationChannel::Listen(const QString& socketPath) {
    QFileInfo info(socketPath);
    if (!info.isAbsolute() || !IsPrivateFolder(info.absolutePath())) return false;
    if (QFileInfo::exists(socketPath) || info.isSymLink()) return false;
    if (QFile::encodeName(socketPath).size() >= static_cast<int>(sizeof(sockaddr_un::sun_path)))
        return false;
    path_ = socketPath;
    if (spareFd_ < 0) spareFd_ = OpenSpare();
    if (!OpenListener()) return false;
    if (!watch_) {
        watch_ = new QTimer(this);
        connect(watch_, &QTimer::timeout, this, &AutomationChannel::CheckSocketFile);
        watch_->start(kWatchIntervalMs);
    }
    return true;
}

bool AutomationChannel::OpenListener() {
    CloseListener();
    const QByteArray path = QFile::encodeName(path_);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    // Only this user's processes may connect (the folder is private as well).
    ::fchmod(fd, 0600);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    struct stat info {};
    listenInode_ = ::lstat(path.constData(), &info) == 0 ? info.st_ino : 0;
    listenFd_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &AutomationChannel::OnReadable);
    return true;
}

void AutomationChannel::CloseListener() {
    if (notifier_) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (listenFd_ >= 0) {
        // Our own socket file only: not one someone else has put there since.
        struct stat info {};
        const QByteArray path = QFile::encodeName(path_);
        if (::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
            info.st_ino == listenInode_)
            ::unlink(path.constData());
        CloseFd(listenFd_);
    }
}

void AutomationChannel::OnReadable() {
    while (listenFd_ >= 0) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            AcceptOne(fd);
            continue;
        }
        switch (errno) {
            case EINTR:
            case ECONNABORTED:
            case EPROTO:
                continue;
            case EAGAIN:
                return;
            case EMFILE:
            case ENFILE:
            case ENOBUFS:
            case ENOMEM:
                // The kernel refuses before it looks at the queue: stop once it is empty.
                if (!DropOneWaiting()) return;
                continue;
            default:
                // The listening socket itself is broken: listen anew.
                OpenListener();
                return;
        }
    }
}

bool AutomationChannel::DropOneWaiting() {
    CloseFd(spareFd_);
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        ++refused_;
    }
    spareFd_ = OpenSpare();
    if (spareFd_ >= 0 && (fd >= 0 || error == EAGAIN || error == EWOULDBLOCK)) return fd >= 0;
    // Not even the spare could be had (another thread took it): stop looking at the socket
    // for a moment rather than spin, then try again.
    if (notifier_) notifier_->setEnabled(false);
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, [this] {
            if (spareFd_ < 0) spareFd_ = OpenSpare();
            if (notifier_) notifier_->setEnabled(true);
            OnReadable();
        });
    }
    retry_->start(kRetryMs);
    return false;
}

void AutomationChannel::AcceptOne(int fd) {
    if (static_cast<int>(connections_.size()) >= limits_.maxConnections || !IsSameUserPeer(fd)) {
        ::close(fd);
        ++refused_;
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    socket->setReadBufferSize(kReadBuffer);
    connections_.push_back(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
    connect(socket, &QLocalSocket::bytesWritten, this, [this, socket] { Serve(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        connections_.erase(std::remove(connections_.begin(), connections_.end(), socket),
                           connections_.end());
        socket->deleteLater();
    });
}

void AutomationChannel::Serve(QLocalSocket* socket) {
    if (!ServeLines(*socket, answer_, limits_.maxPendingOutput)) {
        socket->abort();
        return;
    }
    peakPendingOutput_ = std::max(peakPendingOutput_, socket->bytesToWrite());
}

void AutomationChannel::CheckSocketFile() {
    if (path_.isEmpty()) return;
    struct stat info {};
    const QByteArray path = QFile::encodeName(path_);
    const bool ours = ::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
                      info.st_ino == listenInode_;
    if (listenFd_ >= 0 && ours) return;
    // Removed (or never made again after a failure): listen anew, unless something else
    // now holds the name.
    if (::lstat(path.constData(), &info) == 0 && !ours) return;
    OpenListener();
}

}  // namespace browser::automation
