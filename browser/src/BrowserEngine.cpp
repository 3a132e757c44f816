/*
 * Owns what all browser windows share: the web profile with its scheme handlers and request
 * interceptor, the internet session, the helper object host, the offline state and the list of
 * open windows. Windows are created here, get their helper objects attached here and report back
 * through WindowDestroyed, which lets unused helper libraries go and announces the last close. The
 * offline state is a cached copy that RefreshOffline renews and passes on to the windows.
 */
#include "browser/BrowserEngine.h"

#include "browser/BlockScheme.h"
#include "browser/BrowserSettings.h"
#include "browser/BrowserWindow.h"
#include "browser/EmptyScheme.h"
#include "browser/HelperObjectHost.h"
#include "browser/InternetSession.h"
#include "browser/RequestInterceptor.h"
#include "browser/WebBrowserObject.h"
#include "platform/InternetOption.h"
#include "platform/qt/QtHostServices.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <algorithm>

namespace browser {
namespace {
constexpr int kOfflinePollMs = 1000;
}

BrowserEngine::BrowserEngine(EngineOptions options, QObject* parent)
    : QObject(parent), options_(options) {
    // A profile of our own that keeps nothing on disk: pages, cookies and cache live as long
    // as the process, as in a private window.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    emptyScheme_ = std::make_unique<EmptySchemeHandler>();
    profile_->installUrlSchemeHandler(kEmptyScheme, emptyScheme_.get());
    blockScheme_ = std::make_unique<BlockSchemeHandler>();
    profile_->installUrlSchemeHandler(kBlockScheme, blockScheme_.get());
    interceptor_ = std::make_unique<RequestInterceptor>(*this);
    profile_->setUrlRequestInterceptor(interceptor_.get());

    session_ = platform::MakeComObject<InternetSession>();
    if (options_.installHostServices) {
        hostServices_ = std::make_unique<platform::qt::QtHostServices>();
        hostServices_->SetInternetSession(session_.Get());
        // The services found here are remembered, because the destructor puts them back.
        previousHostServices_ = platform::InstallHostServices(hostServices_.get());
    }

    offline_ = platform::IsWorkingOffline();
    offlinePoll_ = new QTimer(this);
    connect(offlinePoll_, &QTimer::timeout, this, &BrowserEngine::RefreshOffline);
    offlinePoll_->start(kOfflinePollMs);

    helpers_ = std::make_unique<HelperObjectHost>();
    if (options_.loadHelperObjects) helpers_->LoadRegistered();
}

BrowserEngine::~BrowserEngine() {
    // Set before the windows go: CreateBrowserWindow then returns null to whoever asks during
    // shutdown, and WindowDestroyed neither unloads libraries nor emits LastWindowClosed.
    shuttingDown_ = true;
    // Windows go first: their pages need the profile, their helper objects the libraries.
    std::vector<BrowserWindow*> windows = windows_;
    // The loop runs over a copy because each delete calls WindowDestroyed, which erases the window
    // from windows_.
    for (BrowserWindow* window : windows) {
        window->NotifyQuit();
        delete window;
    }
    windows_.clear();
    profile_->setUrlRequestInterceptor(nullptr);
    profile_->removeAllUrlSchemeHandlers();
    helpers_->UnloadUnused();
    if (hostServices_) {
        platform::InstallHostServices(previousHostServices_);
        hostServices_->SetInternetSession(nullptr);
    }
}

BrowserWindow* BrowserEngine::CreateBrowserWindow() {
    if (shuttingDown_) return nullptr;
    auto* window = new BrowserWindow(*this);
    windows_.push_back(window);
    // Helper objects run their own code inside AttachTo, and that can close and delete the new
    // window. The guarded pointer turns null then, so the raw one is not touched again.
    QPointer<BrowserWindow> alive(window);
    platform::ComPtr<WebBrowserObject> browser(&window->Browser());
    auto helpers = helpers_->AttachTo(browser->DispatchPointer());
    if (!alive) {
        // Closed while a helper object ran (a nested event loop in SetSite): hand the site
        // back at once.
        for (auto& helper : helpers) helper->SetSite(nullptr);
        return nullptr;
    }
    window->SetHelperObjects(std::move(helpers));
    emit WindowCreated(window);
    return window;
}

// Called at the end of a window's destructor, when its helper objects have been let go and their
// libraries may have become unused.
void BrowserEngine::WindowDestroyed(BrowserWindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (shuttingDown_) return;
    helpers_->UnloadUnused();
    if (windows_.empty()) emit LastWindowClosed();
}

void BrowserEngine::CollapseRefused(const QUrl& url) {
    for (BrowserWindow* window : windows_) window->CollapseRefused(url);
}

QString BrowserEngine::HomePage() const { return ReadStartPage(); }

bool BrowserEngine::IsOffline() const { return offline_; }

void BrowserEngine::SetOffline(bool offline) {
    platform::SetWorkingOffline(offline);
    RefreshOffline();
}

// Reached from the timer, from SetOffline and from each main-frame navigation that goes to the
// helper objects. Without a change it returns at once, so windows and listeners hear of real
// switches only.
void BrowserEngine::RefreshOffline() {
    bool offline = platform::IsWorkingOffline();
    if (offline == offline_) return;
    offline_ = offline;
    for (BrowserWindow* window : windows_) window->ShowOfflineState(offline_);
    emit OfflineChanged(offline_);
}

}  // namespace browser
