// The browser's side of the automation channel (browser/AutomationProtocol.h): one hidden
// window whose browser object answers the requests of same-user peers.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>

#include "platform/Com.h"

class QLocalSocket;

namespace browser {

class BrowserEngine;
class BrowserWindow;
class WebBrowserObject;

class AutomationServer : public QObject {
    Q_OBJECT
public:
    explicit AutomationServer(BrowserEngine& engine, QObject* parent = nullptr);
    ~AutomationServer() override;

    // Creates the window (hidden, showing nothing) and serves `socketPath`, which must lie
    // in a private folder of this user. False when it cannot.
    bool Listen(const QString& socketPath);
    BrowserWindow* Window() const { return window_; }

    // One request line, one answer line (without the line end). Public for tests.
    QByteArray Answer(const QByteArray& request);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    BrowserEngine& engine_;
    QLocalServer server_;
    QPointer<BrowserWindow> window_;
    // The reference an automation client holds on the browser object.
    platform::ComPtr<WebBrowserObject> browser_;
};

}  // namespace browser
