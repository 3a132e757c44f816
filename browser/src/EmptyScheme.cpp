#include "browser/EmptyScheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace browser {

void RegisterEmptyScheme() {
    QWebEngineUrlScheme scheme(kEmptyScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // CORS-enabled and secure, so http(s) pages may load sub-resources from it without
    // mixed-content or cross-origin refusals turning the empty answer into a failure.
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl EmptyReplyUrl(const QUrl& original) {
    QUrl url;
    url.setScheme(kEmptyScheme);
    url.setPath(original.toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
    return url;
}

void EmptySchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    // The job owns the device through its parent and deletes it when the reply is done.
    auto* body = new QBuffer(job);
    body->open(QIODevice::ReadOnly);
    job->reply("application/octet-stream", body);
}

}  // namespace browser
