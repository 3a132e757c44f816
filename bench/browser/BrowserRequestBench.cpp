// The cost the filter adds to each request inside the real browser.
//
// One page set (a top page with 30 images: 10 of its own site, 10 of the same site without
// "www.", 10 of a foreign banner host, plus a script and a style sheet) is loaded again and
// again in one window, by a browser with the filter registered and by one without. Reported
// per configuration:
//   offer_ns      time spent in the request layer per request (URL text, the offer to the
//                 namespace handler and its decision): what the filter adds, measured where
//                 it is added;
//   page_ms       wall time from navigation to the page's load event, images settled;
//   requests      requests offered per page, emptied the foreign ones refused.
// The engine runs in this process on the offscreen platform, against a loopback server that
// it uses as proxy for every host. The filter configuration is the default document.
#include "BrowserTestEnvironment.h"
#include "FilterSetup.h"
#include "ProxyHttpServer.h"

#include "browser/BrowserEngine.h"
#include "browser/BrowserPage.h"
#include "browser/BrowserWindow.h"
#include "browser/HelperObjectHost.h"
#include "browser/RequestInterceptor.h"
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <memory>

namespace {

using testsupport::ProxyHttpServer;
using testsupport::WaitFor;

ProxyHttpServer* server = nullptr;

void ServePageSet(ProxyHttpServer& s) {
    std::string html =
        "<html><head><link rel=stylesheet href='http://www.example.com/s.css'>"
        "<script src='http://www.example.com/a.js'></script></head><body>";
    for (int i = 0; i < 10; ++i) {
        std::string n = std::to_string(i);
        html += "<img src='http://www.example.com/own" + n + ".png'>";
        html += "<img src='http://example.com/bare" + n + ".png'>";
        html += "<img src='http://ads.example.net/banner" + n + ".png'>";
        s.SetImage("www.example.com", "/own" + n + ".png");
        s.SetImage("example.com", "/bare" + n + ".png");
        s.SetImage("ads.example.net", "/banner" + n + ".png");
    }
    html += "</body></html>";
    s.SetHtml("www.example.com", "/", html);
    s.SetPage("www.example.com", "/s.css", {"text/css", "body{margin:0}", 200});
    s.SetPage("www.example.com", "/a.js", {"application/javascript", "var a=1;", 200});
}

void RemoveHelperObjects() {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, browser::kBrowserHelperObjectsKey);
}

void LoadPageSet(benchmark::State& state, bool withFilter) {
    RemoveHelperObjects();
    if (withFilter) {
        if (!testsupport::RegisterFilterLibrary(PALISAR_FILTER_PATH) ||
            testsupport::ConfigureSettings(nullptr).empty()) {
            state.SkipWithError("cannot register the filter");
            return;
        }
    }
    auto engine = std::make_unique<browser::BrowserEngine>();
    browser::BrowserWindow* window = engine->CreateBrowserWindow();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    window->show();
    std::uint64_t pages = 0;
    double pageMs = 0;
    engine->Interceptor().ResetStats();
    for (auto _ : state) {
        bool loaded = false;
        auto c = QObject::connect(window->Page(), &QWebEnginePage::loadFinished,
                                  [&](bool) { loaded = true; });
        QElapsedTimer timer;
        timer.start();
        // A fresh URL each time, so the engine's memory cache cannot answer the page.
        window->Navigate(QUrl(QStringLiteral("http://www.example.com/?n=%1").arg(pages)));
        if (!WaitFor([&] { return loaded; }, 20000)) {
            state.SkipWithError("page did not load");
            break;
        }
        pageMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(c);
        ++pages;
    }
    const auto& stats = engine->Interceptor().Stats();
    if (pages && stats.offered) {
        state.counters["offer_ns"] =
            static_cast<double>(stats.offerNanoseconds) / static_cast<double>(stats.offered);
        state.counters["page_ms"] = pageMs / static_cast<double>(pages);
        state.counters["requests"] =
            static_cast<double>(stats.offered) / static_cast<double>(pages);
        state.counters["emptied"] = static_cast<double>(stats.emptied) / static_cast<double>(pages);
    }
    engine.reset();
}

void BM_PageSetWithoutFilter(benchmark::State& state) { LoadPageSet(state, false); }
void BM_PageSetWithFilter(benchmark::State& state) { LoadPageSet(state, true); }

BENCHMARK(BM_PageSetWithoutFilter)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSetWithFilter)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    testsupport::PrepareTestProcess();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ProxyHttpServer s;
    if (!s.Start()) return 1;
    server = &s;
    ServePageSet(s);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), s.Port()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.Stop();
    testsupport::FinishTestProcess();
    return 0;
}
