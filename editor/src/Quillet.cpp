#include "editor/Quillet.h"

#include <QEventLoop>

namespace editor {

int RunQuillet(EditorFrame::Options options) {
    EditorFrame frame(std::move(options));
    switch (frame.Create()) {
        case EditorFrame::CreateResult::WindowFailed:
            return 0;
        case EditorFrame::CreateResult::InvalidResource:
            return 1;
        case EditorFrame::CreateResult::Created:
            break;
    }
    QEventLoop loop;
    // The window's close ends the loop with 1, as the platform's quit message posted when
    // the frame window is destroyed does.
    QObject::connect(
        &frame, &EditorFrame::Closed, &loop, [&loop] { loop.exit(1); }, Qt::QueuedConnection);
    // Shown and activated, as the platform's show command does: the tree then gets the focus
    // and selects its first node, which shows the General page.
    frame.show();
    frame.activateWindow();
    return loop.exec();
}

}  // namespace editor
