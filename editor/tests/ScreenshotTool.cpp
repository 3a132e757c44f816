// Saves pictures of the editor's frame showing each category, for looking at:
//   quillet_screenshot <prefix> [width height]
// writes <prefix>-general.png, -schedule.png, -sites.png and -banned.png (a few banned
// sites, sorted ascending, one of them with the failed mark, two selected while the tree
// has the focus). It runs on any
// platform plugin; under a real X server (xvfb-run) the pictures are taken from the screen,
// so they show what the server drew. Use scratch XDG folders: it opens the registered
// document like the program.
#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "editor/CategoryTree.h"
#include "editor/EditorFrame.h"
#include "editor/EditorIcons.h"
#include "editor/SiteListModel.h"
#include "editor/SiteListView.h"
#include "testsupport/GuiApplication.h"
#include "testsupport/WindowPicture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillet_screenshot <prefix> [width height]\n");
        return 2;
    }
    testsupport::GuiApplication application(argc, argv, editor::RegisterEditorIcons);
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    editor::EditorFrame frame;
    if (frame.Create() != editor::EditorFrame::CreateResult::Created) return 1;
    if (argc > 3) frame.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    frame.move(0, 0);
    frame.show();
    int failures = 0;
    QTimer::singleShot(500, [&] {
        editor::CategoryTree* tree = frame.Tree();
        tree->setFocus();
        tree->setCurrentItem(tree->GeneralNode());
        failures += !testsupport::SaveWindowPicture(frame, prefix + "-general.png");
        tree->setCurrentItem(tree->ScheduleNode());
        failures += !testsupport::SaveWindowPicture(frame, prefix + "-schedule.png");
        tree->setCurrentItem(tree->AllowedNode());
        failures += !testsupport::SaveWindowPicture(frame, prefix + "-sites.png");
        for (const char* site : {"ads.example.net", "tracker.example.com", "banner.example.org",
                                 "popups.example.info", "counter.example.biz"})
            frame.Document().AddBanned(site);
        frame.FailedHostList().Add("tracker.example.com");
        frame.SetSortMode(1);
        tree->setCurrentItem(tree->BannedNode());
        if (editor::SiteListView* list = frame.ShownSiteListView()) {
            const QModelIndex second = list->Model().index(1);
            list->selectionModel()->select(second, QItemSelectionModel::Select);
            list->selectionModel()->select(list->Model().index(3), QItemSelectionModel::Select);
        }
        tree->setFocus();
        failures += !testsupport::SaveWindowPicture(frame, prefix + "-banned.png");
        tree->setCurrentItem(tree->GeneralNode());
        QApplication::quit();
    });
    QApplication::exec();
    return failures == 0 ? 0 : 1;
}
