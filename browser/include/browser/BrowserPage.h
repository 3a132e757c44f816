// The engine page of one browser window. It hands every decision that the helper objects
// may take (a navigation, a new window) and every page event to its window, synchronously
// on the window's thread.
#pragma once

#include <QWebEnginePage>

#include "browser/PageScript.h"

namespace browser {

class BrowserWindow;

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, BrowserWindow& window, const PageScript& script);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    BrowserWindow& window_;
    const PageScript& script_;
};

}  // namespace browser
