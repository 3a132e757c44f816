// The browser's side of the automation socket (AutomationProtocol.h): it listens at a path
// in the user's private folder, accepts peers of the same user and answers their request
// lines through an answer function, within the protocol's limits:
//
// - At most maxConnections peers at once; one more is accepted and closed at once.
// - A peer whose unsent answers pass maxPendingOutput (it sends and never reads) is not
//   read from until they drain below it: its requests then wait in the kernel, and its
//   own writes block, instead of the browser buffering answers without end.
// - Running out of file descriptors never closes the channel. A spare descriptor is kept
//   open; when an accept fails for want of descriptors, the spare is given up, the waiting
//   peer accepted and closed at once, and the spare taken again, so the backlog drains and
//   the channel keeps listening. (Qt's QLocalServer closes itself and removes its socket
//   file on any failed accept, which is why the channel does its own accepting.)
// - When the socket file is removed, or the listening socket fails, the channel listens
//   again at the same path.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace browser::automation {

struct ChannelLimits {
    int maxConnections;
    qint64 maxPendingOutput;
};
ChannelLimits DefaultChannelLimits();

// One request line in (without its line end), one answer line out (without one).
using AnswerFn = std::function<QByteArray(const QByteArray&)>;

// Answers the complete request lines waiting on device while its unsent output is at most
// maxPendingOutput, writing each answer with its line end. False when the peer must be
// dropped: a line longer than kMaxLineBytes.
bool ServeLines(QIODevice& device, const AnswerFn& answer, qint64 maxPendingOutput);

class AutomationChannel : public QObject {
    Q_OBJECT
public:
    explicit AutomationChannel(AnswerFn answer, ChannelLimits limits = DefaultChannelLimits(),
                               QObject* parent = nullptr);
    ~AutomationChannel() override;

    // Serves socketPath, which must be absolute, lie in a private folder of this user and
    // not exist yet. False when it cannot.
    bool Listen(const QString& socketPath);
    bool IsListening() const { return listenFd_ >= 0; }
    int ConnectionCount() const { return static_cast<int>(connections_.size()); }
    // The most unsent output any peer has had at once: for tests of the bound.
    qint64 PeakPendingOutput() const { return peakPendingOutput_; }
    // Peers closed at once: over the connection limit, or for want of descriptors.
    int RefusedCount() const { return refused_; }

private:
    bool OpenListener();
    void CloseListener();
    void OnReadable();
    void AcceptOne(int fd);
    // True when a waiting peer was taken and closed.
    bool DropOneWaiting();
    void Serve(QLocalSocket* socket);
    void CheckSocketFile();

    AnswerFn answer_;
    ChannelLimits limits_;
    QString path_;
    int listenFd_ = -1;
    int spareFd_ = -1;
    unsigned long long listenInode_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* watch_ = nullptr;
    QTimer* retry_ = nullptr;
    std::vector<QLocalSocket*> connections_;
    qint64 peakPendingOutput_ = 0;
    int refused_ = 0;
};

}  // namespace browser::automation
