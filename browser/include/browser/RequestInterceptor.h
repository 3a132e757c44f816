// Every request of the engine passes here (on the window thread, before it starts). While
// the user works offline, nothing goes to the network. Otherwise each http and https
// request is offered to the namespace handlers of the internet session with bind flags
// that tell what kind of request it is:
//
//   always:            BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA
//   BINDF_DIRECT_READ: images, sub-frames (and their preloads), objects, plug-in
//                      resources and media: what a page embeds for showing. Not the
//                      top-level document, scripts, style sheets, fonts, script requests
//                      (XHR / fetch), workers, favicons, pings, prefetches.
//
// A request a handler completes without data is redirected to the empty scheme, which
// answers it with an empty body, and the element that asked for it is collapsed in its page
// (BrowserEngine::CollapseRefused); one completed with a failure is blocked (the engine
// fails it); the rest go on to the network.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <cstdint>

#include "platform/ComTypes.h"

namespace browser {

class BrowserEngine;

// The bind flags a request of this kind carries.
DWORD BindFlagsFor(QWebEngineUrlRequestInfo::ResourceType type);

// What the request layer has cost so far (for the benchmarks): requests offered to the
// handlers and the time spent in the offers. Touched on the window thread only.
struct RequestLayerStats {
    std::uint64_t offered = 0;
    std::uint64_t emptied = 0;
    std::uint64_t offerNanoseconds = 0;
};

class RequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RequestInterceptor(BrowserEngine& engine) : engine_(engine) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    const RequestLayerStats& Stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

private:
    BrowserEngine& engine_;
    RequestLayerStats stats_;
};

}  // namespace browser
