// A scrolling view over one child window of fixed size, the window kit's scroll support for
// dialog pages (WTL's CScrollImpl): the scrollable size is the child's size when it is set;
// scroll bars appear while the view is smaller; the line step is a hundredth and the page
// step a tenth of the scrollable size in each direction (at least 1 pixel); scroll bar
// clicks, dragging, the mouse wheel and the scroll keys move the child. When the view grows,
// the offset shrinks so that no more than the scrollable size is ever scrolled away, and
// returns to 0 where the whole size fits.
//
// The frame of the view is the child dialog's sunken client edge.
#pragma once

#include <QScrollArea>

namespace platform::qt {

class ScrollView : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollView(QWidget* parent = nullptr);

    // Takes ownership of the page and makes its current size the scrollable size.
    void SetPage(QWidget* page);
    QWidget* Page() const { return widget(); }
    QSize ScrollableSize() const { return scrollableSize_; }
    QPoint Offset() const;
    QSize LineStep() const;
    QSize PageStep() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplySteps();
    void OnAction(class QScrollBar* bar, int action, int pageStep);

    QSize scrollableSize_;
};

}  // namespace platform::qt
