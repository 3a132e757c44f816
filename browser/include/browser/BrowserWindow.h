// One browser window: address bar, back, forward, reload, stop, home, a status line and
// the page. It owns the window's browser object (what helper objects and automation see)
// and turns the engine's decisions and page events into DWebBrowserEvents2 events on it,
// synchronously on the window's thread.
//
// A top-level navigation that a helper object cancels shows the browser's block page
// (BlockScheme.h) in its place: a new entry in the window's history, so Back returns to the
// page before it; the address bar and LocationUrl name the refused address meanwhile.
#pragma once

#include <QMainWindow>
#include <QUrl>
#include <vector>

#include "browser/PageScript.h"
#include "platform/Com.h"

class QLabel;
class QLineEdit;
class QWebEnginePage;
class QWebEngineView;

namespace browser {

class BrowserEngine;
class BrowserPage;
class WebBrowserObject;

class BrowserWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit BrowserWindow(BrowserEngine& engine);
    ~BrowserWindow() override;

    HWND Handle() const { return handle_; }
    WebBrowserObject& Browser() { return *browser_.Get(); }
    BrowserPage* Page() const { return page_; }
    QWebEngineView* View() const { return view_; }

    // Loads url; false (and nothing loaded) for the engine's debug addresses
    // (NavigationRules.h).
    bool Navigate(const QUrl& url);
    void GoHome();
    // The address the window shows: the refused one while the block page stands for it.
    QUrl LocationUrl() const;
    // Collapses the elements of the shown page that asked for `url` (refused and answered
    // empty).
    void CollapseRefused(const QUrl& url);
    // Closes the window after the current event, so a caller inside an event handler
    // never sees its window vanish under it. OnQuit follows.
    void RequestQuit();
    // Fires OnQuit once (closing fires it; so does the engine's shutdown for the windows
    // still open).
    void NotifyQuit();
    void SetVisibleFromAutomation(bool visible);
    // The helper objects attached to this window; released when the window goes.
    void SetHelperObjects(std::vector<platform::ComPtr<IObjectWithSite>> helpers);
    // Shows or hides the "Working offline" mark (the state belongs to the engine).
    void ShowOfflineState(bool offline);
    QString StatusText() const;

    // --- From the page, on the window's thread. ---
    bool OnNavigationRequest(const QUrl& url, int navigationType, bool isMainFrame);
    QWebEnginePage* OnNewWindowRequest(int windowType);
    void OnPageEvent(const PageEvent& event);

signals:
    // After OnQuit has been fired, before the window is destroyed.
    void Quitting(BrowserWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildUi();
    void OnLoadStarted();
    void OnLoadFinished(bool ok);
    void ShowOfflinePage(const QUrl& url);
    void ShowBlockPage(const QUrl& refused);
    bool AcceptBlockPage(const QUrl& url, int navigationType, bool isMainFrame);
    void BeginDocument(const QString& documentId, const QUrl& url);
    void SetStatus(const QString& text);

    BrowserEngine& engine_;
    BrowserPage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* offlineMark_ = nullptr;
    HWND handle_ = nullptr;
    platform::ComPtr<WebBrowserObject> browser_;
    std::vector<platform::ComPtr<IObjectWithSite>> helpers_;
    bool quitFired_ = false;
    bool showingInternalPage_ = false;
    // The block page this window asked for and has not opened yet, and the address the shown
    // block page stands for (empty when none is shown).
    QUrl pendingBlockPage_;
    QUrl refusedAddress_;
    bool documentSinceComplete_ = false;
    bool loadSinceComplete_ = false;
};

}  // namespace browser
