#include "browser/BlockScheme.h"

#include "browser/BlockPage.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace browser {
namespace {
constexpr char kAddressPrefix[] = "address=";
}

void RegisterBlockScheme() {
    QWebEngineUrlScheme scheme(kBlockScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local: pages from the web can neither embed nor open it; only the browser does.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl BlockPageUrl(const QUrl& refused) {
    // The address travels whole as one escaped query value, so nothing of it (its own query,
    // its fragment) mixes with the page's URL.
    QUrl url;
    url.setScheme(kBlockScheme);
    url.setPath(QStringLiteral("page"));
    url.setQuery(QString::fromLatin1(kAddressPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(
                                                           refused.toString(QUrl::FullyEncoded))),
                 QUrl::StrictMode);
    return url;
}

QUrl RefusedAddressOf(const QUrl& blockPage) {
    if (blockPage.scheme() != QLatin1String(kBlockScheme)) return {};
    const QString query = blockPage.query(QUrl::FullyEncoded);
    if (!query.startsWith(QLatin1String(kAddressPrefix))) return {};
    const QByteArray escaped =
        query.mid(static_cast<qsizetype>(sizeof kAddressPrefix - 1)).toLatin1();
    return QUrl(QUrl::fromPercentEncoding(escaped), QUrl::StrictMode);
}

BlockSchemeHandler::BlockSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {
    // One block page is read at a time per reader; two cover a second window's refusal.
    readers_.setMaxThreadCount(2);
}

BlockSchemeHandler::~BlockSchemeHandler() {
    readers_.clear();
    readers_.waitForDone();
}

void BlockSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl refused = RefusedAddressOf(job->requestUrl());
    if (refused.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    const quint64 id = ++nextId_;
    pending_.insert(id, job);
    const std::string address = refused.toString().toStdString();
    readers_.start([this, id, address] {
        const std::string page = BlockPageHtml(address, ExplainConfiguredBlock(address));
        QByteArray bytes = QByteArray::fromStdString(page);
        // Back on the handler's thread; an answer for a page no longer wanted is dropped.
        QMetaObject::invokeMethod(
            this, [this, id, bytes] { Answer(id, bytes); }, Qt::QueuedConnection);
    });
}

void BlockSchemeHandler::Answer(quint64 id, const QByteArray& page) {
    const QPointer<QWebEngineUrlRequestJob> job = pending_.take(id);
    if (!job) return;
    // The job owns the device through its parent and deletes it when the reply is done.
    auto* body = new QBuffer(job);
    body->setData(page);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html", body);
}

}  // namespace browser
