/*
 * Builds the frame's status bar, which switches between two looks: a message pane with the
 * online/offline pane beside it, or one simple text across the bar. The widgets are all created
 * once in the constructors and afterwards only hidden, shown or given new text. ShowSimple and
 * LeaveSimple make the switch and keep simpleMode_ in step with what is visible. The offline pane
 * remembers its last icon id, so that repeated updates cost nothing, and turns a left double click
 * into a signal.
 */
#include "editor/EditorStatusBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "editor/EditorResources.h"
#include "platform/qt/IconRegistry.h"

namespace editor {
namespace {
constexpr int kPaneIconPixels = 16;
// Room for the icon beside the measured text.
constexpr int kIconRoom = 20;
}  // namespace

// The width is fixed once from IDS_OFFLINE_PANE, not from the two texts Show sets, so the bar
// doesn't shift when the state changes. A string 80 pixels wide gives a pane of 100. A text in
// Show that is wider than the measured one would be cut.
OfflinePane::OfflinePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OfflinePane"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // 20 minus 16 leaves a gap of 4 pixels between icon and text.
    layout->setSpacing(kIconRoom - kPaneIconPixels);
    icon_ = new QLabel(this);
    icon_->setFixedSize(kPaneIconPixels, kPaneIconPixels);
    text_ = new QLabel(this);
    layout->addWidget(icon_);
    layout->addWidget(text_, 1);
    // First sized to fit its string, then the icon's room added.
    const int measured = text_->fontMetrics().horizontalAdvance(
        QString::fromUtf8(LoadEditorString(IDS_OFFLINE_PANE)));
    setFixedWidth(measured + kIconRoom);
}

// Returns true only if the pane changed. Text and icon must both match what is shown for the call
// to be skipped.
bool OfflinePane::Show(bool offline) {
    const QString text =
        QString::fromUtf8(LoadEditorString(offline ? IDS_WORKING_OFFLINE : IDS_WORKING_ONLINE));
    const int iconId = offline ? IDI_OFFLINE : IDI_ONLINE;
    if (text == text_->text() && iconId == iconId_) return false;
    text_->setText(text);
    // The pixmap replaces the previous one, which is released with it.
    icon_->setPixmap(platform::qt::IconFor(iconId).pixmap(kPaneIconPixels, kPaneIconPixels));
    iconId_ = iconId;
    return true;
}

void OfflinePane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
    // Accepted for every button, so that the double click isn't passed on to the status bar.
    event->accept();
}

EditorStatusBar::EditorStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(true);
    // EditorFrame::OnCheckStarted takes this pane's geometry as the place for its progress bar.
    defaultPane_ = new QLabel(QString::fromUtf8(LoadEditorString(ATL_IDS_IDLEMESSAGE)), this);
    defaultPane_->setObjectName(QStringLiteral("DefaultPane"));
    simple_ = new QLabel(this);
    simple_->setObjectName(QStringLiteral("SimplePane"));
    offline_ = new OfflinePane(this);
    addWidget(defaultPane_, 1);
    addWidget(simple_, 1);
    // A permanent widget sits at the right end and isn't covered by temporary messages.
    addPermanentWidget(offline_);
    // Both labels have stretch 1, so one must be hidden or they would share the width.
    simple_->hide();
}

// May be called again while already in simple mode; only the text then changes.
void EditorStatusBar::ShowSimple(const QString& text) {
    simpleMode_ = true;
    simple_->setText(text);
    defaultPane_->hide();
    offline_->hide();
    simple_->show();
}

void EditorStatusBar::LeaveSimple() {
    // Without a ShowSimple before it, this call leaves the panes as they are.
    if (!simpleMode_) return;
    simpleMode_ = false;
    simple_->hide();
    simple_->clear();
    defaultPane_->show();
    offline_->show();
}

}  // namespace editor
