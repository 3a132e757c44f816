/*
 * Offers one browser window to other programs through a socket. Listen vets the path, opens the
 * channel, creates the window and only then replaces the browserless dispatcher of the constructor
 * with one bound to that window's browser object. From then on each request the channel delivers
 * goes through Answer to the dispatcher, whose bytes are the reply.
 */
#include "browser/AutomationServer.h"

#include "browser/AutomationChannel.h"
#include "browser/AutomationDispatcher.h"
#include "browser/AutomationProtocol.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserWindow.h"
#include "browser/WebBrowserObject.h"
#include "platform/qt/WindowRegistry.h"

#include <QFileInfo>

namespace browser {

AutomationServer::AutomationServer(BrowserEngine& engine, QObject* parent)
    : QObject(parent),
      engine_(engine),
      dispatcher_(std::make_unique<automation::AutomationDispatcher>(
          nullptr, [](HWND hwnd) { return platform::qt::IsLiveWindow(hwnd); })) {}

AutomationServer::~AutomationServer() = default;

bool AutomationServer::Listen(const QString& socketPath) {
    QFileInfo info(socketPath);
    if (!info.isAbsolute() || !automation::IsPrivateFolder(info.absolutePath())) return false;
    // Whatever already exists at the path is left alone and makes Listen fail.
    if (QFileInfo::exists(socketPath)) return false;
    auto channel = std::make_unique<automation::AutomationChannel>(
        [this](const QByteArray& request) { return Answer(request); });
    if (!channel->Listen(socketPath)) return false;
    window_ = engine_.CreateBrowserWindow();
    if (!window_) return false;
    browser_ = platform::ComPtr<WebBrowserObject>(&window_->Browser());
    dispatcher_ = std::make_unique<automation::AutomationDispatcher>(
        browser_.Get(), [](HWND hwnd) { return platform::qt::IsLiveWindow(hwnd); });
    // Held in a local until now, so a failed return above destroys the channel with it.
    channel_ = std::move(channel);
    return true;
}

QByteArray AutomationServer::Answer(const QByteArray& request) {
    return dispatcher_->Answer(request);
}

}  // namespace browser
