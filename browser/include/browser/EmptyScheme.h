// The browser's own URL scheme "palisar-empty": every request for it is answered at once
// with a successful, empty reply. A request that a namespace handler completes without data
// is redirected here, so the page sees an empty resource (as the original request layer
// delivered it) rather than a failed one.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace browser {

inline constexpr char kEmptyScheme[] = "palisar-empty";

// Must run before the application object is created.
void RegisterEmptyScheme();

// The URL that answers empty for the request of `original` (kept in the path for the status
// line and the tests).
QUrl EmptyReplyUrl(const QUrl& original);

class EmptySchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace browser
