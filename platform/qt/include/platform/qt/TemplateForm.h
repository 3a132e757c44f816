// The controls of a dialog template on a Qt grid layout: the template says what there is
// (the controls, their texts, ids, order, radio groups and tab order) and where it goes
// relative to the rest; the layout says how large it is.
//
// The grid: every left and right edge of a control (and of the template) starts a column,
// every top and bottom edge a row, and each control spans the cells between its edges.
// Each column and row is at least as large as its share of the template in pixels (dialog
// units through the template's font, DialogUnits.h), so where every control's content
// fits, each control has exactly its template rectangle. Where one needs more (a wider
// face, a larger font, a larger scale), its columns or rows grow, and everything to the
// right of or below it moves with them: nothing overlaps, nothing is cut off.
//
// Sizes: texts (statics one line tall, buttons, check boxes, radio buttons) are never
// narrower than their text; statics taller than a line break their text within their
// width; edits and combo boxes are as wide as the template says (their text scrolls); a
// combo box's template height covers its drop-down list, so its field takes only its own
// height; icons show at their template size (32 x 32 unsized); a control that is hidden
// keeps its place, as on the platform.
#pragma once

#include <QTime>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/qt/DialogUnits.h"

class QGridLayout;

namespace platform::qt {

class TemplateForm {
public:
    // Makes the template's controls as children of `parent`, on a grid layout set on it.
    // The parent takes the layout's size and keeps it (a fixed size).
    TemplateForm(const DialogTemplate& dialogTemplate, QWidget* parent, DialogBaseUnits base);
    TemplateForm(const TemplateForm&) = delete;
    TemplateForm& operator=(const TemplateForm&) = delete;

    const DialogBaseUnits& BaseUnits() const { return base_; }
    QGridLayout* Layout() const { return layout_; }

    // The control with this id (the first of that id), or null.
    QWidget* Control(int id) const;
    template <typename W>
    W* ControlAs(int id) const {
        return qobject_cast<W*>(Control(id));
    }
    // 0 when the widget is no control of the form.
    int ControlId(const QWidget* widget) const;
    // Every control with its id, in template order.
    const std::vector<std::pair<QWidget*, int>>& Controls() const { return controls_; }
    // The enabled tab-stop controls in template order (the order Tab moves through).
    std::vector<QWidget*> TabStops() const;
    // The first enabled tab-stop control's id, and the default push button's; 0 for none.
    int FirstTabStopId() const { return firstTabStopId_; }
    int DefaultButtonId() const { return defaultId_; }

    // IsDlgButtonChecked / CheckDlgButton. Unchecking the checked radio button of a group
    // leaves the group with none checked.
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);

private:
    void Place(QWidget* parent, const std::vector<QWidget*>& widgets, const DialogTemplate& t);

    DialogBaseUnits base_;
    QGridLayout* layout_ = nullptr;
    std::map<int, QWidget*> byId_;  // first control of each id
    std::vector<std::pair<QWidget*, int>> controls_;
    int firstTabStopId_ = 0;
    int defaultId_ = 0;
};

}  // namespace platform::qt
