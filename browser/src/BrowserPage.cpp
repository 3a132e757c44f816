/*
 * Connects the engine's page callbacks to the window that owns the page: navigation decisions, new
 * windows and console messages are passed on, and the window's answer goes back to the engine. The
 * constructor also puts the injected page script into the page, whose reports come back as console
 * messages.
 */
#include "browser/BrowserPage.h"

#include "browser/BrowserWindow.h"

#include <QWebEngineScriptCollection>

namespace browser {

BrowserPage::BrowserPage(QWebEngineProfile* profile, BrowserWindow& window,
                         const PageScript& script)
    : QWebEnginePage(profile, &window), window_(window), script_(script) {
    scripts().insert(script_.Script());
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return window_.OnNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType type) {
    return window_.OnNewWindowRequest(type);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString& message, int lineNumber,
                                           const QString& sourceId) {
    PageEvent event;
    // A message the script's parser recognises is a page event and ends here; the rest goes to the
    // engine's usual console handling.
    if (script_.Parse(message, event)) {
        window_.OnPageEvent(event);
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

}  // namespace browser
