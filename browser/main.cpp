// palisar-browser: a small browser that hosts the registered browser helper objects.
//
//   palisar-browser [--verbose] [URL]              a window showing URL, or the home page
//   palisar-browser [--verbose] --automation SOCKET  a hidden window driven through the
//                                                  automation channel at SOCKET (see
//                                                  AutomationServer.h)
//
// The command line is read before the window system is reached, so --help, --version and a
// wrong command line are answered on a machine without a display too.
#include "browser/AutomationServer.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserWindow.h"
#include "browser/HelperObjectHost.h"
#include "browser/NavigationRules.h"
#include "browser/ProcessSetup.h"
#include "palisar/StandardOptions.h"
#include "platform/Guid.h"
#include "platform/qt/TerminationSignals.h"

#include <QApplication>
#include <QUrl>
#include <cstdio>

namespace {

constexpr palisar::Option kOptions[] = {
    {"--automation", "SOCKET", "serve the automation channel at SOCKET (a hidden window)"},
    {"--verbose", "", "let the engine and Qt log what they log (also PALISAR_DEBUG=1)"},
    {"--list-helpers", "", "list the registered helper objects, whether each loads, and end"},
};

constexpr palisar::ProgramInfo kBrowser{
    .name = "palisar-browser",
    .usage = "[--verbose] [--automation SOCKET | URL] | --list-helpers",
    .text =
        "Palisar Browser: a web browser on QtWebEngine that loads the registered browser\n"
        "helper objects (the Palisar filter, registered for the machine by the package or\n"
        "for one user by palisar-setup-user) into every window. It opens URL, or the home\n"
        "page. The engine's and Qt's own logging stays quiet unless --verbose or the\n"
        "environment's PALISAR_DEBUG asks for it.\n"
        "\n"
        "Exit status: 0 after the last window closed, 1 when the automation channel cannot\n"
        "be served, 2 for a wrong command line.",
    .options = kOptions,
    .maxArguments = 1,
    .windowKitOptions = true};

// What every window would be given: the registered classes, their libraries, and whether
// each loads into this process. Needs no window system.
int ListHelpers() {
    browser::HelperObjectHost helpers;
    const std::size_t loaded = helpers.LoadRegistered();
    if (helpers.Classes().empty()) std::printf("No browser helper object is registered.\n");
    for (const auto& helper : helpers.Classes()) {
        std::printf("%s %s (%s)\n", platform::GuidToString(helper.clsid).c_str(),
                    helper.library.c_str(), helper.module ? "loads" : "does not load");
    }
    return loaded > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    palisar::CommandLine line;
    if (const auto status = palisar::ReadCommandLine(argc, argv, kBrowser, line)) return *status;
    if (line.Has("--list-helpers")) {
        if (line.options.size() > 1 || !line.arguments.empty())
            return palisar::RefuseCommandLine(kBrowser, "--list-helpers stands alone");
        return ListHelpers();
    }
    const std::optional<std::string> automation = line.Value("--automation");
    if (automation && !line.arguments.empty()) {
        return palisar::RefuseCommandLine(kBrowser, "--automation takes no URL");
    }
    browser::PrepareBrowserProcess(line.Has("--verbose"));
    QApplication app(argc, argv);
    // SIGTERM and SIGINT close the browser as its last window's close does: the engine and
    // the automation socket (its file among them) go before the program ends.
    const platform::qt::TerminationSignals termination;
    QApplication::setApplicationName(QStringLiteral("palisar-browser"));
    // The browser decides when it ends: with its last browser window, not with whatever
    // window (a message box, a hidden automation window) Qt saw last.
    QApplication::setQuitOnLastWindowClosed(false);

    browser::BrowserEngine engine;
    // A browser that filters nothing must not pass for one that does.
    if (engine.Helpers().Classes().empty()) {
        std::fprintf(stderr,
                     "palisar-browser: no browser helper object is registered, so nothing is "
                     "filtered (palisar-setup-user registers the Palisar filter for you)\n");
    }
    for (const auto& helper : engine.Helpers().Classes()) {
        if (helper.refused) {
            std::fprintf(stderr, "palisar-browser: %s cannot be loaded, so it filters nothing\n",
                         helper.library.c_str());
        }
    }
    QObject::connect(&engine, &browser::BrowserEngine::LastWindowClosed, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);

    std::unique_ptr<browser::AutomationServer> server;
    if (automation) {
        server = std::make_unique<browser::AutomationServer>(engine);
        if (!server->Listen(QString::fromStdString(*automation))) {
            std::fprintf(stderr, "palisar-browser: cannot serve %s\n", automation->c_str());
            return 1;
        }
    } else {
        browser::BrowserWindow* window = engine.CreateBrowserWindow();
        if (!window) return 0;
        window->show();
        if (line.arguments.empty())
            window->GoHome();
        else
            window->Navigate(
                browser::UrlFromText(QString::fromLocal8Bit(line.arguments.front().c_str())));
    }
    return termination.ExitStatus(app.exec());
}
