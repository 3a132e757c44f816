/*
 * Creates a template's controls and lays them on a grid whose lines are the controls' own edges.
 * The constructor makes the widgets in template order, noting ids, the default button and the tab
 * order, and then calls Place. Place gathers the edges in dialog units, sorts them, drops
 * duplicates and gives each control the cells between its edges. It matches widgets to template
 * controls by index, so both lists must keep the same order and length.
 */
#include "platform/qt/TemplateForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <algorithm>

#include "TemplateControls.h"

namespace platform::qt {
namespace {

// The units a length of pixels takes, rounded up.
int UnitsFor(int pixels, int perFourOrEight, int base) {
    // With 4 units to a base of 6, 32 pixels give (128 + 5) / 6 = 22 units; plain division would
    // give 21, which is too narrow. A base of 0 gives 0.
    return base > 0 ? (pixels * perFourOrEight + base - 1) / base : 0;
}

struct Extent {
    int left, top, right, bottom;  // dialog units
};

// Where a control lies on the grid, in dialog units.
Extent ExtentOf(const DialogControl& c, QWidget* widget, const DialogBaseUnits& base) {
    Extent e{c.x, c.y, c.x + c.cx, c.y + c.cy};
    if (c.windowClass == DialogControlClass::Static && (c.style & SS_TYPEMASK) == SS_ICON) {
        const QSize pixels = TemplateControlBuilder::IconPixels(c, base);
        // An unsized icon has cx 0 but is drawn 32 pixels wide, so the extent grows to hold what
        // is shown.
        e.right = c.x + std::max<int>(c.cx, UnitsFor(pixels.width(), 4, base.cx));
        e.bottom = c.y + std::max<int>(c.cy, UnitsFor(pixels.height(), 8, base.cy));
    } else if (c.windowClass == DialogControlClass::ComboBox) {
        // Its height covers the drop-down list: the field takes only its own rows.
        e.bottom = c.y + std::min<int>(c.cy, UnitsFor(widget->sizeHint().height(), 8, base.cy));
    }
    // At least one unit each way: with both edges on the same grid line, the control would span no
    // cell.
    e.right = std::max(e.right, e.left + 1);
    e.bottom = std::max(e.bottom, e.top + 1);
    return e;
}

Qt::Alignment AlignmentOf(const DialogControl& c) {
    if (c.windowClass == DialogControlClass::Static && (c.style & SS_TYPEMASK) == SS_ICON)
        return Qt::AlignLeft | Qt::AlignTop;
    // The field has a fixed height, so it stays at the top of its cells; an empty alignment lets
    // the other controls fill theirs.
    if (c.windowClass == DialogControlClass::ComboBox) return Qt::AlignTop;
    return {};
}

int IndexOf(const std::vector<int>& edges, int value) {
    // The edges are sorted and hold the value, since Place collected them from the same extents.
    // In {0, 7, 57, 100}, 57 gives 2.
    return static_cast<int>(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
}

}  // namespace

TemplateForm::TemplateForm(const DialogTemplate& t, QWidget* parent, DialogBaseUnits base)
    : base_(base) {
    // Set before the controls are made, so they inherit it and the combo box size hints used in
    // Place are measured with it.
    parent->setFont(DialogFont(t));
    TemplateControlBuilder builder(parent, base_);
    std::vector<QWidget*> widgets;
    QWidget* previousTabStop = nullptr;
    for (const DialogControl& c : t.controls) {
        QWidget* widget = builder.Add(c);
        // A hidden control keeps its place, as a hidden window keeps its rectangle.
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button && c.windowClass == DialogControlClass::Button &&
            (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            button->setDefault(true);
            // With several default buttons in the template, the first one's id is kept.
            if (defaultId_ == 0) defaultId_ = c.id;
        }
        // Where controls share an id, Control finds the first, while controls_ keeps them all so
        // that ControlId answers for each.
        if (!byId_.count(c.id)) byId_[c.id] = widget;
        controls_.emplace_back(widget, c.id);
        widgets.push_back(widget);
        // Tab follows the template's order, whatever order Qt met the widgets in.
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
    }
    firstTabStopId_ = builder.FirstTabStopId();
    Place(parent, widgets, t);
}

void TemplateForm::Place(QWidget* parent, const std::vector<QWidget*>& widgets,
                         const DialogTemplate& t) {
    std::vector<Extent> extents;
    extents.reserve(widgets.size());
    // The template's own edges are added so that empty space around the controls still gets its
    // columns and rows.
    std::vector<int> xs = {0, t.cx};
    std::vector<int> ys = {0, t.cy};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Extent e = ExtentOf(t.controls[i], widgets[i], base_);
        extents.push_back(e);
        xs.insert(xs.end(), {e.left, e.right});
        ys.insert(ys.end(), {e.top, e.bottom});
    }
    for (std::vector<int>* edges : {&xs, &ys}) {
        // std::unique drops only neighbouring duplicates, so sorting has to come first.
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    layout_ = new QGridLayout(parent);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The parent takes the layout's size hint as its fixed size and cannot be resized by hand.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    // Each column and row as large as its share of the template: where everything fits,
    // every control has its template rectangle.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        // Subtracting converted edges, instead of converting each width, makes the columns add up
        // to the last edge's position, so rounding errors do not pile up.
        layout_->setColumnMinimumWidth(static_cast<int>(i),
                                       DluToPixelsX(xs[i + 1], base_) - DluToPixelsX(xs[i], base_));
    }
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        layout_->setRowMinimumHeight(static_cast<int>(i),
                                     DluToPixelsY(ys[i + 1], base_) - DluToPixelsY(ys[i], base_));
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Extent& e = extents[i];
        const int row = IndexOf(ys, e.top);
        const int column = IndexOf(xs, e.left);
        // The span is the number of grid lines crossed: with rows at {0, 7, 21, 40}, a control
        // from 7 to 40 starts in row 1 and spans 2.
        layout_->addWidget(widgets[i], row, column, IndexOf(ys, e.bottom) - row,
                           IndexOf(xs, e.right) - column, AlignmentOf(t.controls[i]));
    }
}

QWidget* TemplateForm::Control(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

int TemplateForm::ControlId(const QWidget* widget) const {
    for (const auto& [w, id] : controls_) {
        if (w == widget) return id;
    }
    // 0 stands for a widget that is not in the form, so a control whose id is 0 looks the same to
    // the caller.
    return 0;
}

std::vector<QWidget*> TemplateForm::TabStops() const {
    std::vector<QWidget*> stops;
    for (const auto& [w, id] : controls_) {
        // Enabled is tested at the time of the call, so the list follows later changes; visibility
        // is not tested.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) stops.push_back(w);
    }
    return stops;
}

bool TemplateForm::IsChecked(int id) const {
    auto* button = ControlAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void TemplateForm::SetChecked(int id, bool checked) {
    auto* button = ControlAs<QAbstractButton>(id);
    if (!button) return;
    QButtonGroup* group = button->group();
    // An exclusive group refuses to uncheck its checked button; the platform allows it.
    const bool exclusive = group && group->exclusive();
    // Exclusivity is lifted only for unchecking. When checking it must stay on, since the group
    // then unchecks the previous button.
    if (exclusive && !checked) group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked) group->setExclusive(true);
}

}  // namespace platform::qt
