// Saves a picture of the frame while a hyperlink check runs and one after it:
//   quillet_check_screenshot <prefix>
// writes <prefix>-check-running.png (the progress bar in the status bar) and
// <prefix>-check-done.png (the failed sites marked). The sites' servers are loopback
// listeners: "good*" sites reach one that accepts, "bad*" ones one that never answers (the
// check's bound is cut to 1.5 s here). Use scratch XDG folders: it registers its own document.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "config/ConfigDocument.h"
#include "editor/CategoryTree.h"
#include "editor/EditorFrame.h"
#include "editor/EditorIcons.h"
#include "editor/EditorResources.h"
#include "editor/SiteListView.h"
#include "editor/TipsSetting.h"
#include "platform/ConnectionCheck.h"
#include "testsupport/ConfiguredLocation.h"
#include "testsupport/GuiApplication.h"
#include "testsupport/LoopbackListeners.h"
#include "testsupport/WindowPicture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillet_check_screenshot <prefix>\n");
        return 2;
    }
    testsupport::GuiApplication application(argc, argv, editor::RegisterEditorIcons);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString prefix = QString::fromLocal8Bit(argv[1]);

    testsupport::Listener good = testsupport::Listener::Open("127.0.0.1", 0, 64);
    testsupport::SilentListener silent = testsupport::SilentListener::Open();
    config::ConfigDocument document;
    if (!document.LoadDefault()) return 1;
    for (const char* name : {"good.example.org", "bad.example.net", "www.good.example",
                             "ads.bad.example", "news.good.example", "tracker.bad.example"}) {
        static_cast<void>(document.AddAllowed(name));
    }
    const std::string path = (prefix + "-sites.xml").toStdString();
    if (!document.Save(path)) return 1;
    if (!testsupport::StoreLocation(path) || !editor::StoreTipsAtStartup(false)) return 1;

    editor::EditorFrame::Options options;
    options.connectionCheck = [&](const std::string& address) {
        const bool bad = address.find("bad") != std::string::npos;
        return platform::CheckConnection(
            testsupport::LoopbackAddress(bad ? silent.listener.port : good.port),
            {std::chrono::milliseconds(1500)});
    };
    editor::EditorFrame frame(std::move(options));
    if (frame.Create() != editor::EditorFrame::CreateResult::Created) return 1;
    frame.resize(760, 460);
    frame.move(0, 0);
    frame.show();
    frame.activateWindow();
    int failures = 0;
    QTimer::singleShot(500, [&] {
        frame.Tree()->setCurrentItem(frame.Tree()->AllowedNode());
        QApplication::processEvents();
        if (editor::SiteListView* view = frame.ShownSiteListView()) view->SelectAllSites();
        frame.OnCommand(editor::ID_SITE_CHECK);
        QTimer::singleShot(400, [&] {
            failures += !testsupport::SaveWindowPicture(frame, prefix + "-check-running.png");
            QTimer::singleShot(2500, [&] {
                if (editor::SiteListView* view = frame.ShownSiteListView()) view->clearSelection();
                failures += !testsupport::SaveWindowPicture(frame, prefix + "-check-done.png");
                QApplication::quit();
            });
        });
    });
    QApplication::exec();
    return failures == 0 ? 0 : 1;
}
