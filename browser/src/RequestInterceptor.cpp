/*
 * Decides what happens to a request before the engine sends it. While offline, network schemes are
 * blocked; otherwise http and https requests are offered to the session, whose outcome lets them
 * go on, redirects them to an empty answer or blocks them. Other schemes pass untouched, and
 * stats_ gathers the counts and the time spent on offers.
 */
#include "browser/RequestInterceptor.h"

#include "browser/BrowserEngine.h"
#include "browser/EmptyScheme.h"
#include "browser/InternetSession.h"

#include <chrono>

namespace browser {

// The three base flags go with all types; embedded content such as images, sub-frames and media
// also gets BINDF_DIRECT_READ. A style sheet, for instance, falls to the default and keeps the
// base three.
DWORD BindFlagsFor(QWebEngineUrlRequestInfo::ResourceType type) {
    DWORD flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA;
    switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeObject:
        case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
            flags |= BINDF_DIRECT_READ;
            break;
        default:
            break;
    }
    return flags;
}

void RequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    // Our own empty answers come back through here after the redirect: leave them alone.
    if (scheme == QLatin1String(kEmptyScheme)) return;
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool network = web || scheme == QLatin1String("ws") || scheme == QLatin1String("wss") ||
                         scheme == QLatin1String("ftp");
    if (network && engine_.IsOffline()) {
        info.block(true);
        return;
    }
    if (!web) return;
    const auto started = std::chrono::steady_clock::now();
    const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
    const RequestOutcome outcome = engine_.Session().Offer(text, BindFlagsFor(info.resourceType()));
    // The sum covers turning the address into text as well as Offer itself; divided by offered it
    // gives the mean cost.
    stats_.offerNanoseconds +=
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
    ++stats_.offered;
    switch (outcome) {
        case RequestOutcome::Default:
            break;
        case RequestOutcome::Empty:
            ++stats_.emptied;
            info.redirect(EmptyReplyUrl(url));
            // Takes the original address, not the redirect target, because the page script
            // compares it with the elements' own sources.
            engine_.CollapseRefused(url);
            break;
        case RequestOutcome::Failed:
            info.block(true);
            break;
    }
}

}  // namespace browser
