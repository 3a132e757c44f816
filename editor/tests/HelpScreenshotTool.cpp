// Saves pictures of the tip dialog and the About box over the frame, for comparing with
// templates 204 and 100:
//   quillet_help_screenshot <prefix>
// writes <prefix>-tip.png, <prefix>-tip-next.png (after "Next tip") and <prefix>-about.png,
// each of the dialog alone, <prefix>-tip-frame.png and <prefix>-about-frame.png (the screen)
// and <prefix>-after-tip.png (the frame once the tip closed). It uses the tips file
// beside the built program. Under a real X server (xvfb-run) the pictures are taken from the
// screen. Use scratch XDG folders: it opens the registered document like the program.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "editor/EditorFrame.h"
#include "editor/EditorIcons.h"
#include "editor/EditorResources.h"
#include "editor/TipDialog.h"
#include "platform/qt/TemplateDialog.h"
#include "testsupport/GuiApplication.h"
#include "testsupport/WindowPicture.h"

namespace {

QWidget* OpenWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) return w;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillet_help_screenshot <prefix>\n");
        return 2;
    }
    testsupport::GuiApplication application(argc, argv, editor::RegisterEditorIcons);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    editor::EditorFrame::Options options;
    options.programFileFolders = {QUILLET_PROGRAM_FOLDER};
    editor::EditorFrame frame(std::move(options));
    if (frame.Create() != editor::EditorFrame::CreateResult::Created) return 1;
    frame.resize(760, 460);
    frame.move(0, 0);
    frame.show();
    frame.activateWindow();
    int failures = 0;
    int step = 0;
    QTimer timer;
    timer.setInterval(300);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        switch (step++) {
            case 0:
                // The start-up tip (a fresh registry has no "Tips" value) is open now.
                if (QWidget* tip = OpenWindow(QStringLiteral("TipDialog"))) {
                    failures += !testsupport::SaveWindowPicture(*tip, prefix + "-tip.png");
                    failures +=
                        !testsupport::SaveWindowPicture(frame, prefix + "-tip-frame.png", true);
                    qobject_cast<editor::TipDialog*>(tip)
                        ->Control(editor::IDC_NEXT_TIP)
                        ->setFocus();
                    qobject_cast<QPushButton*>(
                        qobject_cast<editor::TipDialog*>(tip)->Control(editor::IDC_NEXT_TIP))
                        ->click();
                } else {
                    std::fprintf(stderr, "no tip dialog at start\n");
                    ++failures;
                }
                break;
            case 1:
                if (auto* tip = qobject_cast<editor::TipDialog*>(OpenWindow("TipDialog"))) {
                    failures += !testsupport::SaveWindowPicture(*tip, prefix + "-tip-next.png");
                    tip->End(IDCANCEL);
                }
                QTimer::singleShot(0, [&] {
                    // Taken from the frame that shows its first page again.
                    failures += !testsupport::SaveWindowPicture(frame, prefix + "-after-tip.png");
                    frame.activateWindow();
                    frame.OnCommand(editor::ID_APP_ABOUT);
                });
                break;
            case 2:
                if (auto* about = qobject_cast<platform::qt::TemplateDialog*>(
                        OpenWindow(QStringLiteral("AboutDialog")))) {
                    failures += !testsupport::SaveWindowPicture(*about, prefix + "-about.png");
                    failures +=
                        !testsupport::SaveWindowPicture(frame, prefix + "-about-frame.png", true);
                    about->End(IDOK);
                } else {
                    std::fprintf(stderr, "no About box\n");
                    ++failures;
                }
                break;
            default:
                timer.stop();
                QApplication::quit();
                break;
        }
    });
    timer.start();
    QApplication::exec();
    return failures == 0 ? 0 : 1;
}
