// The browser's side of the automation channel (browser/AutomationProtocol.h): one hidden
// window whose browser object answers the requests of same-user peers, through the
// channel's limits (browser/AutomationChannel.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/Com.h"

namespace browser {

class BrowserEngine;
class BrowserWindow;
class WebBrowserObject;

namespace automation {
class AutomationChannel;
class AutomationDispatcher;
}  // namespace automation

class AutomationServer : public QObject {
    Q_OBJECT
public:
    explicit AutomationServer(BrowserEngine& engine, QObject* parent = nullptr);
    ~AutomationServer() override;

    // Creates the window (hidden, showing nothing) and serves `socketPath`, which must lie
    // in a private folder of this user. False when it cannot.
    bool Listen(const QString& socketPath);
    BrowserWindow* Window() const { return window_; }
    const automation::AutomationChannel* Channel() const { return channel_.get(); }

    // One request line, one answer line (without the line end). Public for tests.
    QByteArray Answer(const QByteArray& request);

private:
    BrowserEngine& engine_;
    QPointer<BrowserWindow> window_;
    // The reference an automation client holds on the browser object.
    platform::ComPtr<WebBrowserObject> browser_;
    std::unique_ptr<automation::AutomationDispatcher> dispatcher_;
    std::unique_ptr<automation::AutomationChannel> channel_;
};

}  // namespace browser
