// The Schedule page (dialog 107): the browser's schedule ("Limitations of start IE",
// Palisar/schedule/ie) and the filter's own ("Scheduling of Palisar ",
// Palisar/schedule/self), each a mode and a From-To interval.
//
// Mapping: each radio group <-> its mode 0, 1, 2 in the order "Enable Always", "Disable in
// Interval", "Disable Always" (a stored value outside 0..2 shows "Enable Always" and is
// saved as 0); each picker <-> an Hour and a Min element. The pickers show the stored hour
// and minute as they are, 0 as 0 (an hour outside 0..23 or a minute outside 0..59 shows 0),
// so visiting the page and leaving it writes back what the document held. The two pickers
// of a group are enabled exactly while its "Disable in Interval" is the mode.
#pragma once

#include "editor/SettingsPage.h"

namespace editor {

class SchedulePage : public SettingsPage {
public:
    using SettingsPage::SettingsPage;

protected:
    platform::DialogTemplate Template() const override;
    void Load() override;
    void Store() override;
    void OnNotified(int id, Notification notification) override;
};

}  // namespace editor
