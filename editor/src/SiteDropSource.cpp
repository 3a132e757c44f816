/*
 * Runs a drag from a widget and returns the action it ended with. A runner set through SetRunner
 * takes the place of the real drag; it is shared by the whole process until replaced.
 */
#include "editor/SiteDropSource.h"

#include <QDrag>
#include <QWidget>

#include "editor/EditorResources.h"
#include "platform/qt/IconRegistry.h"

namespace editor {
namespace {

SiteDropSource::Runner& TheRunner() {
    static SiteDropSource::Runner runner;
    return runner;
}

}  // namespace

Qt::DropAction SiteDropSource::DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data,
                                          Qt::DropActions allowed) {
    // The runner only borrows the data, which is destroyed when this function returns.
    if (const Runner& runner = TheRunner()) return runner(source, *data, allowed);
    // QDrag owns the data, and Qt deletes the drag once it has ended.
    auto* drag = new QDrag(source);
    drag->setMimeData(data.release());
    drag->setPixmap(platform::qt::IconFor(IDI_SITE).pixmap(16, 16));
    return drag->exec(allowed, Qt::MoveAction);
}

void SiteDropSource::SetRunner(Runner runner) { TheRunner() = std::move(runner); }

}  // namespace editor
