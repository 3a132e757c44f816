// palisar-browser: a small browser that hosts the registered browser helper objects.
//
//   palisar-browser [URL]                 a window showing URL, or the home page
//   palisar-browser --automation SOCKET   a hidden window driven through the automation
//                                          channel at SOCKET (see AutomationServer.h)
#include "browser/AutomationServer.h"
#include "browser/BrowserEngine.h"
#include "browser/BrowserWindow.h"
#include "browser/NavigationRules.h"
#include "browser/ProcessSetup.h"
#include "palisar/StandardOptions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QUrl>
#include <cstdio>

int main(int argc, char** argv) {
    if (const auto status = palisar::HandleVersionOption(argc, argv, "palisar-browser"))
        return *status;
    browser::PrepareBrowserProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("palisar-browser"));
    // The browser decides when it ends: with its last browser window, not with whatever
    // window (a message box, a hidden automation window) Qt saw last.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Palisar Browser"));
    parser.addHelpOption();
    QCommandLineOption automation(QStringLiteral("automation"),
                                  QStringLiteral("Serve the automation channel at <socket>."),
                                  QStringLiteral("socket"));
    parser.addOption(automation);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("Page to open."));
    parser.process(app);

    browser::BrowserEngine engine;
    QObject::connect(&engine, &browser::BrowserEngine::LastWindowClosed, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);

    std::unique_ptr<browser::AutomationServer> server;
    if (parser.isSet(automation)) {
        server = std::make_unique<browser::AutomationServer>(engine);
        if (!server->Listen(parser.value(automation))) {
            std::fprintf(stderr, "palisar-browser: cannot serve %s\n",
                         qPrintable(parser.value(automation)));
            return 1;
        }
    } else {
        browser::BrowserWindow* window = engine.CreateBrowserWindow();
        if (!window) return 0;
        window->show();
        const QStringList urls = parser.positionalArguments();
        if (urls.isEmpty())
            window->GoHome();
        else
            window->Navigate(browser::UrlFromText(urls.first()));
    }
    return app.exec();
}
