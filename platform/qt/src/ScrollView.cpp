#include "platform/qt/ScrollView.h"

#include <QScrollBar>
#include <algorithm>

namespace platform::qt {
namespace {
int Step(int size, int divisor) { return std::max(1, size / divisor); }
}  // namespace

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keyboard focus belongs to the page's controls; the view itself is no tab stop.
    setFocusPolicy(Qt::NoFocus);
    // The scroll bars' own page step sizes their thumbs (the visible part); page commands
    // move by the tenth instead.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnAction(horizontalScrollBar(), action, PageStep().width()); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnAction(verticalScrollBar(), action, PageStep().height()); });
}

void ScrollView::SetPage(QWidget* page) {
    scrollableSize_ = page ? page->size() : QSize();
    setWidget(page);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    ApplySteps();
}

QPoint ScrollView::Offset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QSize ScrollView::LineStep() const {
    return {Step(scrollableSize_.width(), 100), Step(scrollableSize_.height(), 100)};
}

QSize ScrollView::PageStep() const {
    return {Step(scrollableSize_.width(), 10), Step(scrollableSize_.height(), 10)};
}

void ScrollView::ApplySteps() {
    horizontalScrollBar()->setSingleStep(LineStep().width());
    verticalScrollBar()->setSingleStep(LineStep().height());
}

void ScrollView::OnAction(QScrollBar* bar, int action, int pageStep) {
    // The slider position has already moved by the bar's own page step; the value has not.
    if (action == QAbstractSlider::SliderPageStepAdd) {
        bar->setSliderPosition(std::min(bar->maximum(), bar->value() + pageStep));
    } else if (action == QAbstractSlider::SliderPageStepSub) {
        bar->setSliderPosition(std::max(bar->minimum(), bar->value() - pageStep));
    }
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    // The base keeps the offset within the new range: back to 0 where everything fits,
    // else at most the scrollable size less the new size.
    QScrollArea::resizeEvent(event);
    ApplySteps();
}

}  // namespace platform::qt
