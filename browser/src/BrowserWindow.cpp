/*
 * Runs one browser window: its menus, address bar and status bar, the page in it, and the events
 * its browser object fires to helper objects. A navigation first passes OnNavigationRequest, where
 * a helper object can cancel it or the offline state can stop it, and a block page or offline
 * notice then takes its place. For an accepted one, the script's page events and the engine's load
 * signals together produce NavigateComplete2 and DocumentComplete. The flag showingInternalPage_
 * keeps the browser's own pages out of those events.
 */
#include "browser/BrowserWindow.h"

#include "browser/BlockScheme.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserPage.h"
#include "browser/EmptyScheme.h"
#include "browser/NavigationRules.h"
#include "browser/WebBrowserObject.h"
#include "platform/qt/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace browser {
namespace {

// The schemes refused while offline; others, such as file and about, still open then.
bool IsNetworkScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("ws") ||
           scheme == QLatin1String("wss");
}

// The placeholder takes the address, already escaped for HTML. Another percent sign followed by a
// digit in this text would be taken for a placeholder too.
const char kOfflinePage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Working offline</title></head>"
    "<body style=\"font-family:sans-serif;margin:3em\"><h2>Working offline</h2>"
    "<p>This page is not available while the browser works offline:</p><p><code>%1</code></p>"
    "<p>Switch off File &gt; Work Offline to open it.</p></body></html>";

}  // namespace

// The order matters: the browser object needs the handle, BuildUi needs page_ for the view and the
// toolbar actions, and ShowOfflineState needs the label that BuildUi makes.
BrowserWindow::BrowserWindow(BrowserEngine& engine) : engine_(engine) {
    setAttribute(Qt::WA_DeleteOnClose);
    handle_ = platform::qt::HwndFor(this);
    browser_ = platform::MakeComObject<WebBrowserObject>(*this, handle_);
    page_ = new BrowserPage(engine_.Profile(), *this, engine_.Script());
    BuildUi();
    connect(page_, &QWebEnginePage::loadStarted, this, &BrowserWindow::OnLoadStarted);
    connect(page_, &QWebEnginePage::loadFinished, this, &BrowserWindow::OnLoadFinished);
    connect(page_, &QWebEnginePage::windowCloseRequested, this, &BrowserWindow::RequestQuit);
    // On a block page or offline notice the page's URL is an internal one, so the bar keeps the
    // address the user asked for.
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (!showingInternalPage_) address_->setText(url.toString());
    });
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title.isEmpty() ? QStringLiteral("Palisar Browser")
                                       : title + QStringLiteral(" - Palisar Browser"));
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (url.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(url);
    });
    // The last step is left out because OnLoadFinished writes the closing status.
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (percent < 100) SetStatus(tr("Loading... %1%").arg(percent));
    });
    ShowOfflineState(engine_.IsOffline());
}

BrowserWindow::~BrowserWindow() {
    // Helper objects first, as the original browser let them go: with the site cleared.
    std::vector<platform::ComPtr<IObjectWithSite>> helpers;
    // Swapped out first, so that a call back into this window from SetSite finds the member list
    // already empty.
    helpers.swap(helpers_);
    for (auto& helper : helpers) helper->SetSite(nullptr);
    // The references must be dropped before WindowDestroyed below, which asks the host to unload
    // libraries no longer used.
    helpers.clear();
    browser_->WindowGone();
    // The page must go before the engine's profile; it is our child, but delete it now so
    // nothing of it outlives the browser object's link to this window.
    delete view_;
    view_ = nullptr;
    page_ = nullptr;
    engine_.WindowDestroyed(this);
}

void BrowserWindow::BuildUi() {
    setWindowTitle(QStringLiteral("Palisar Browser"));
    resize(1024, 768);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* newWindow = file->addAction(tr("&New Window"));
    newWindow->setShortcut(QKeySequence::New);
    connect(newWindow, &QAction::triggered, this, [this] {
        if (BrowserWindow* w = engine_.CreateBrowserWindow()) {
            w->show();
            w->GoHome();
        }
    });
    QAction* offline = file->addAction(tr("Work &Offline"));
    offline->setCheckable(true);
    offline->setObjectName(QStringLiteral("workOffline"));
    // Connected to triggered, which only a user's choice emits; the setChecked call below
    // therefore does not switch the offline state again.
    connect(offline, &QAction::triggered, this, [this](bool on) { engine_.SetOffline(on); });
    // The state can also change from another window or outside the browser, so the check mark is
    // brought up to date each time the menu opens.
    connect(file, &QMenu::aboutToShow, this,
            [this, offline] { offline->setChecked(engine_.IsOffline()); });
    file->addSeparator();
    QAction* close = file->addAction(tr("&Close"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &BrowserWindow::close);

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    setCentralWidget(view_);

    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setMovable(false);
    // These four actions belong to the page, and the engine enables and disables them as its
    // history and loading change.
    QAction* back = page_->action(QWebEnginePage::Back);
    QAction* forward = page_->action(QWebEnginePage::Forward);
    QAction* reload = page_->action(QWebEnginePage::Reload);
    QAction* stop = page_->action(QWebEnginePage::Stop);
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    stop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    bar->addAction(back);
    bar->addAction(forward);
    bar->addAction(reload);
    bar->addAction(stop);
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Home"));
    connect(home, &QAction::triggered, this, &BrowserWindow::GoHome);
    address_ = new QLineEdit(bar);
    address_->setObjectName(QStringLiteral("address"));
    address_->setClearButtonEnabled(true);
    bar->addWidget(address_);
    connect(address_, &QLineEdit::returnPressed, this, [this] {
        QUrl url = UrlFromText(address_->text());
        if (url.isValid()) Navigate(url);
    });

    offlineMark_ = new QLabel(tr("Working offline"), this);
    offlineMark_->setObjectName(QStringLiteral("offlineMark"));
    statusBar()->addPermanentWidget(offlineMark_);
    SetStatus(tr("Done"));
}

void BrowserWindow::SetStatus(const QString& text) { statusBar()->showMessage(text); }

// With the mark showing, a finished page gives "Done | Working offline". The test is isHidden, not
// isVisible, because a mark inside a window that is itself hidden would count as not visible.
QString BrowserWindow::StatusText() const {
    QString text = statusBar()->currentMessage();
    if (!offlineMark_->isHidden()) text += QStringLiteral(" | ") + offlineMark_->text();
    return text;
}

void BrowserWindow::ShowOfflineState(bool offline) { offlineMark_->setVisible(offline); }

// Returns false only for a refused debug address; true means the load was handed to the engine,
// not that it succeeded.
bool BrowserWindow::Navigate(const QUrl& url) {
    // The engine would obey its crash and hang pages for a load the browser starts, so no
    // one, not even a person at the address bar, opens them through it.
    if (IsEngineDebugUrl(url)) {
        SetStatus(tr("This address is not opened: %1").arg(url.toString()));
        return false;
    }
    // The internal-page state is dropped before the load starts. Clearing pendingBlockPage_ also
    // cancels a block page still waiting in the event queue, which would otherwise replace this
    // load.
    showingInternalPage_ = false;
    pendingBlockPage_.clear();
    refusedAddress_.clear();
    page_->load(url);
    return true;
}

void BrowserWindow::GoHome() { Navigate(UrlFromText(engine_.HomePage())); }

// On a block page this is the address that was refused, not the block scheme's own URL.
QUrl BrowserWindow::LocationUrl() const {
    return refusedAddress_.isEmpty() ? page_->url() : refusedAddress_;
}

void BrowserWindow::CollapseRefused(const QUrl& url) {
    if (showingInternalPage_) return;
    page_->runJavaScript(PageScript::CollapseCall(url), QWebEngineScript::ApplicationWorld);
}

// Closing deletes the window (WA_DeleteOnClose), and the request can come from a signal of the
// window's own page, so the close waits for the event loop.
void BrowserWindow::RequestQuit() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void BrowserWindow::SetVisibleFromAutomation(bool visible) {
    if (visible) {
        show();
        raise();
        activateWindow();
    } else {
        hide();
    }
}

// Takes over the references; the destructor clears each helper's site and releases them.
void BrowserWindow::SetHelperObjects(std::vector<platform::ComPtr<IObjectWithSite>> helpers) {
    helpers_ = std::move(helpers);
}

// Both closeEvent and the engine's destructor come here, and OnQuit must fire once. The flag is
// set before the event so that a sink which closes the window again does not repeat it.
void BrowserWindow::NotifyQuit() {
    if (quitFired_) return;
    quitFired_ = true;
    browser_->FireOnQuit();
    emit Quitting(this);
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
    NotifyQuit();
    event->accept();
}

// Returns true to let the engine go on. The browser's own schemes are settled first, then the
// helper objects are asked, then the offline state, so a cancel leads to the block page even while
// offline.
bool BrowserWindow::OnNavigationRequest(const QUrl& url, int navigationType, bool isMainFrame) {
    // Our own empty answers and the offline notice are the browser's doing, not navigations.
    if (url.scheme() == QLatin1String(kEmptyScheme)) return true;
    // The block page never goes through the helper objects.
    if (url.scheme() == QLatin1String(kBlockScheme))
        return AcceptBlockPage(url, navigationType, isMainFrame);
    // The offline notice is set as HTML, which the engine loads as a data address; it must pass
    // here without being offered to the helper objects.
    if (isMainFrame && showingInternalPage_ && url.scheme() == QLatin1String("data")) return true;
    // The cached state can be up to a second old between polls, so it is renewed before a
    // main-frame decision.
    if (isMainFrame) engine_.RefreshOffline();
    // A cancelled sub-frame just stays unloaded; only a cancelled main frame brings up the block
    // page.
    if (browser_->FireBeforeNavigate2(isMainFrame, url, 0)) {
        if (isMainFrame) ShowBlockPage(url);
        return false;
    }
    if (engine_.IsOffline() && IsNetworkScheme(url.scheme())) {
        if (isMainFrame) ShowOfflinePage(url);
        return false;
    }
    // An accepted main-frame navigation leaves the internal page, so page events count again. A
    // sub-frame's navigation must not change this state.
    if (isMainFrame) {
        showingInternalPage_ = false;
        refusedAddress_.clear();
    }
    return true;
}

// Notes the block page as pending and queues its load; AcceptBlockPage lets it through when the
// engine asks. If B is refused before A's queued call runs, the pending URL is B's, so A's call
// does nothing and only B's page opens.
void BrowserWindow::ShowBlockPage(const QUrl& refused) {
    const QUrl page = BlockPageUrl(refused);
    pendingBlockPage_ = page;
    address_->setText(refused.toString());
    // Not from inside the engine's navigation decision: open it afterwards, unless another
    // load began meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, page] {
            if (pendingBlockPage_ == page) page_->load(page);
        },
        Qt::QueuedConnection);
}

bool BrowserWindow::AcceptBlockPage(const QUrl& url, int navigationType, bool isMainFrame) {
    // Only the window opens its block page: the one it just asked for, or one already in its
    // history (back, forward, reload). A page that links to the scheme or frames it gets
    // nothing.
    const bool own = url == pendingBlockPage_ ||
                     navigationType == QWebEnginePage::NavigationTypeBackForward ||
                     navigationType == QWebEnginePage::NavigationTypeReload;
    const QUrl refused = RefusedAddressOf(url);
    if (!isMainFrame || !own || refused.isEmpty()) return false;
    // The permission is used up here, so a later link to the same block URL no longer matches the
    // pending one.
    pendingBlockPage_.clear();
    showingInternalPage_ = true;
    refusedAddress_ = refused;
    address_->setText(refused.toString());
    SetStatus(tr("Blocked by Palisar"));
    return true;
}

// The flag is set before the notice loads, since OnNavigationRequest accepts its data address only
// then. A Navigate call made meanwhile clears the flag, and the queued notice is dropped.
void BrowserWindow::ShowOfflinePage(const QUrl& url) {
    showingInternalPage_ = true;
    refusedAddress_.clear();
    address_->setText(url.toString());
    SetStatus(tr("Working offline"));
    // Not from inside the engine's navigation decision: start the notice afterwards.
    QString html = QString::fromLatin1(kOfflinePage).arg(url.toString().toHtmlEscaped());
    QMetaObject::invokeMethod(
        this,
        [this, html] {
            if (showingInternalPage_) page_->setHtml(html);
        },
        Qt::QueuedConnection);
}

// The engine loads the new content into the page returned here; null refuses the window. Sinks are
// asked before anything is created, so a refusal leaves no window behind.
QWebEnginePage* BrowserWindow::OnNewWindowRequest(int windowType) {
    Q_UNUSED(windowType);
    if (browser_->FireNewWindow2()) {
        SetStatus(tr("A new window was refused"));
        return nullptr;
    }
    BrowserWindow* window = engine_.CreateBrowserWindow();
    if (!window) return nullptr;
    window->show();
    return window->Page();
}

// The new document is in place before NavigateComplete2 fires, so a sink does not meet the
// previous one. The flag tells OnLoadFinished that this load already has its document.
void BrowserWindow::BeginDocument(const QString& documentId, const QUrl& url) {
    documentSinceComplete_ = true;
    browser_->SetDocument(platform::MakeComObject<HtmlDocument>(page_, documentId));
    browser_->FireNavigateComplete2(true, url);
}

void BrowserWindow::OnPageEvent(const PageEvent& event) {
    if (showingInternalPage_) return;
    HtmlDocument* document = browser_->Document();
    switch (event.kind) {
        case PageEvent::Kind::DocumentCreated:
            if (event.topFrame)
                BeginDocument(event.documentId, QUrl(event.argument));
            else
                browser_->FireNavigateComplete2(false, QUrl(event.argument));
            break;
        case PageEvent::Kind::ReadyState:
            // Before the first document there is nothing to update, and the report is dropped.
            if (event.topFrame && document) document->OnReadyState(event.argument);
            break;
        case PageEvent::Kind::Load:
            // For the top frame this only informs the document; its DocumentComplete waits for
            // OnLoadFinished. A sub-frame has no such signal, so its event fires here.
            if (event.topFrame) {
                if (document) document->OnLoad();
            } else {
                browser_->FireDocumentComplete(false, QUrl(event.argument));
            }
            break;
        case PageEvent::Kind::BeforeUnload:
            if (event.topFrame && document) document->OnBeforeUnload();
            break;
    }
}

void BrowserWindow::OnLoadStarted() { loadSinceComplete_ = true; }

// Usually loadStarted and DocumentCreated have each set a flag, and a successful finish fires
// DocumentComplete and clears both.
void BrowserWindow::OnLoadFinished(bool ok) {
    if (!ok) {
        // A failed load fires no DocumentComplete, and its flags must not carry over to the next
        // finish.
        documentSinceComplete_ = false;
        loadSinceComplete_ = false;
        if (!showingInternalPage_) SetStatus(tr("Done"));
        return;
    }
    if (showingInternalPage_) {
        if (!refusedAddress_.isEmpty()) SetStatus(tr("Blocked by Palisar"));
        return;
    }
    // A further finish signal with no new load or document since the last completion would repeat
    // DocumentComplete, so it is ignored.
    if (!documentSinceComplete_ && !loadSinceComplete_) return;
    if (!documentSinceComplete_) {
        // A document the page script never saw (the engine ran no script in it): it still
        // gets its navigation events, with a document that has no page to touch.
        BeginDocument(QString(), page_->url());
        if (HtmlDocument* document = browser_->Document())
            document->OnReadyState(QStringLiteral("complete"));
    }
    // Cleared before the event: a sink may start another load from inside it, and the flags that
    // load sets must survive.
    documentSinceComplete_ = false;
    loadSinceComplete_ = false;
    browser_->FireDocumentComplete(true, page_->url());
    SetStatus(tr("Done"));
}

}  // namespace browser
