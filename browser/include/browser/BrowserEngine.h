// The browser process's engine: one per process. It owns the engine profile with the
// request interceptor, the empty scheme and the block page's scheme, the internet session offered
// to helper objects, the host services for them, the loaded helper-object libraries and every
// browser window.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "browser/PageScript.h"
#include "platform/Com.h"

class QTimer;
class QWebEngineProfile;

namespace platform {
class HostServices;
}
namespace platform::qt {
class QtHostServices;
}

namespace browser {

class BrowserWindow;
class HelperObjectHost;
class InternetSession;
class RequestInterceptor;
class EmptySchemeHandler;
class BlockSchemeHandler;

struct EngineOptions {
    // Read the Browser Helper Objects entries and attach them to every window.
    bool loadHelperObjects = true;
    // Install the engine's host services for the process (helper objects need them).
    bool installHostServices = true;
};

class BrowserEngine : public QObject {
    Q_OBJECT
public:
    // Call after the application object exists; RegisterEmptyScheme before it.
    explicit BrowserEngine(EngineOptions options = {}, QObject* parent = nullptr);
    ~BrowserEngine() override;

    // A new window with its helper objects attached, hidden, showing nothing yet. Null
    // only when the engine is shutting down.
    BrowserWindow* CreateBrowserWindow();
    const std::vector<BrowserWindow*>& Windows() const { return windows_; }

    QWebEngineProfile* Profile() const { return profile_; }
    const PageScript& Script() const { return script_; }
    InternetSession& Session() const { return *session_.Get(); }
    HelperObjectHost& Helpers() const { return *helpers_; }
    platform::qt::QtHostServices* HostServices() const { return hostServices_.get(); }
    RequestInterceptor& Interceptor() const { return *interceptor_; }

    QString HomePage() const;
    // The user's global connected state; read afresh at most every second.
    bool IsOffline() const;
    void SetOffline(bool offline);
    // Reads the connected state now (before a top-level navigation).
    void RefreshOffline();

    // Called by a window as it is destroyed.
    void WindowDestroyed(BrowserWindow* window);
    // A request a helper object refused was answered empty: every window collapses the
    // elements of its page that asked for it (the request layer does not say which page did).
    void CollapseRefused(const QUrl& url);

signals:
    void WindowCreated(BrowserWindow* window);
    // The last window is gone.
    void LastWindowClosed();
    void OfflineChanged(bool offline);

private:
    EngineOptions options_;
    PageScript script_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<RequestInterceptor> interceptor_;
    std::unique_ptr<EmptySchemeHandler> emptyScheme_;
    std::unique_ptr<BlockSchemeHandler> blockScheme_;
    platform::ComPtr<InternetSession> session_;
    std::unique_ptr<platform::qt::QtHostServices> hostServices_;
    platform::HostServices* previousHostServices_ = nullptr;
    std::unique_ptr<HelperObjectHost> helpers_;
    std::vector<BrowserWindow*> windows_;
    QTimer* offlinePoll_ = nullptr;
    bool offline_ = false;
    bool shuttingDown_ = false;
};

}  // namespace browser
