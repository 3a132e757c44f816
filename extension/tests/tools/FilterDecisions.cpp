// Test support for the differential test of the browser extension: the real filter
// (libpalisar's classes, in a scripted browser process with its clock at 12:00) takes a
// script of browser events and says what it decided, one line per decision.
//
//   palisar_extension_decisions DOCUMENT SCRIPT
// SCRIPT, one event per line, fields split by tabs:
//   N WINDOW URL    window WINDOW (made on first use) navigates to URL: BeforeNavigate2,
//                   and unless it was cancelled NavigateComplete2 and DocumentComplete;
//                   prints 1 (allowed) or 0 (cancelled)
//   R TYPE URL      a request of the browser extension's type TYPE (webRequest's names),
//                   with the bind flags palisar-browser gives that kind of request;
//                   prints 1 (handed on) or 0 (refused)
//   C WINDOW        the window closes
#include "support/FilterHarness.h"
#include "browser/RequestInterceptor.h"
#include "testsupport/ConfiguredLocation.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

using Type = QWebEngineUrlRequestInfo::ResourceType;

// The engine's kind of request for each of webRequest's types.
Type EngineType(const std::string& type) {
    static const std::map<std::string, Type> types = {
        {"main_frame", QWebEngineUrlRequestInfo::ResourceTypeMainFrame},
        {"sub_frame", QWebEngineUrlRequestInfo::ResourceTypeSubFrame},
        {"stylesheet", QWebEngineUrlRequestInfo::ResourceTypeStylesheet},
        {"script", QWebEngineUrlRequestInfo::ResourceTypeScript},
        {"image", QWebEngineUrlRequestInfo::ResourceTypeImage},
        {"imageset", QWebEngineUrlRequestInfo::ResourceTypeImage},
        {"font", QWebEngineUrlRequestInfo::ResourceTypeFontResource},
        {"object", QWebEngineUrlRequestInfo::ResourceTypeObject},
        {"object_subrequest", QWebEngineUrlRequestInfo::ResourceTypePluginResource},
        {"xmlhttprequest", QWebEngineUrlRequestInfo::ResourceTypeXhr},
        {"ping", QWebEngineUrlRequestInfo::ResourceTypePing},
        {"beacon", QWebEngineUrlRequestInfo::ResourceTypePing},
        {"csp_report", QWebEngineUrlRequestInfo::ResourceTypeCspReport},
        {"media", QWebEngineUrlRequestInfo::ResourceTypeMedia},
        {"websocket", QWebEngineUrlRequestInfo::ResourceTypeWebSocket},
    };
    const auto it = types.find(type);
    return it == types.end() ? QWebEngineUrlRequestInfo::ResourceTypeUnknown : it->second;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: palisar_extension_decisions DOCUMENT SCRIPT\n");
        return 2;
    }
    testsupport::FilterHarness harness;
    if (!testsupport::StoreLocation(argv[1])) return 1;
    std::ifstream script(argv[2]);
    if (!script) return 1;
    std::map<std::string, platform::ComPtr<testsupport::ScriptedBrowser>> windows;
    platform::ComPtr<IInternetProtocol> protocol;
    std::string out;
    for (std::string line; std::getline(script, line);) {
        const std::size_t tab1 = line.find('\t');
        if (tab1 == std::string::npos) continue;
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        const std::string kind = line.substr(0, tab1);
        const std::string first = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string rest = tab2 == std::string::npos ? "" : line.substr(tab2 + 1);
        if (kind == "N") {
            auto& window = windows[first];
            if (!window) window = harness.OpenWindow();
            out += window->Navigate(rest) ? "1\n" : "0\n";
        } else if (kind == "R") {
            if (!protocol) protocol = harness.Protocol();
            if (!protocol) {
                std::fprintf(stderr, "no request filter registered\n");
                return 1;
            }
            const auto result = testsupport::StartRequest(protocol.Get(), rest.c_str(),
                                                          browser::BindFlagsFor(EngineType(first)));
            out += result.outcome == testsupport::Outcome::Refused ? "0\n" : "1\n";
        } else if (kind == "C") {
            const auto it = windows.find(first);
            if (it != windows.end()) {
                harness.CloseWindow(*it->second);
                windows.erase(it);
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
