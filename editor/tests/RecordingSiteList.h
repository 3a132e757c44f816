// A stand-in for the site list view in the right pane's slot, recording the site commands
// it receives and answering the counts the test sets: for the frame's side of the slot only
// (the enabling rules and the routing of the site commands).
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "editor/SiteListPane.h"

namespace testsupport {

// The editor names these helpers are made of.
using editor::SiteListPane;
using editor::SiteListPaneFactory;

struct SiteListState {
    int selected = 0;
    int count = 0;
    bool clipboard = false;
    std::vector<int> commands;
    bool allowed = false;
    int made = 0;
    int filled = 0;
};

class RecordingSiteList : public SiteListPane {
public:
    RecordingSiteList(SiteListState& state, bool allowed, QWidget* parent)
        : state_(state), widget_(new QWidget(parent)) {
        state_.allowed = allowed;
        ++state_.made;
    }
    ~RecordingSiteList() override { delete widget_; }
    QWidget* Widget() override { return widget_; }
    bool IsAllowedList() const override { return state_.allowed; }
    int SelectedCount() const override { return state_.selected; }
    int ItemCount() const override { return state_.count; }
    bool ClipboardOffersSites() const override { return state_.clipboard; }
    void HandleCommand(int id) override { state_.commands.push_back(id); }
    void Fill() override { ++state_.filled; }

private:
    SiteListState& state_;
    QWidget* widget_;
};

inline SiteListPaneFactory RecordingFactory(SiteListState& state) {
    return [&state](config::ConfigDocument&, bool allowed, QWidget* parent) {
        return std::make_unique<RecordingSiteList>(state, allowed, parent);
    };
}

}  // namespace testsupport
