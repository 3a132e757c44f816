/*
 * Shows and stores two schedules, each made of a mode chosen by three buttons and an interval set
 * in two time pickers, and each held in the configuration document under its own root path. One
 * table describes both, so loading, storing and click handling run the same code for either. Load
 * copies the document into the controls and Store copies the controls back. OnNotified only
 * adjusts the pickers and posts that something changed; it writes nothing to the document itself.
 */
#include "editor/SchedulePage.h"

#include <array>
#include <string>

#include "config/ConfigDocument.h"
#include "editor/EditorResources.h"
#include "editor/EditorTemplates.h"

namespace editor {
namespace {

struct Schedule {
    const char* root;                // "Palisar/schedule/ie"
    std::array<int, 3> modeButtons;  // in mode order; the identifiers are not
    int fromPicker;
    int toPicker;
};

constexpr std::array kSchedules = {
    Schedule{"Palisar/schedule/ie",
             {IDC_IE_ENABLE_ALWAYS, IDC_IE_DISABLE_INTERVAL, IDC_IE_DISABLE_ALWAYS},
             IDC_IE_FROM,
             IDC_IE_TO},
    Schedule{"Palisar/schedule/self",
             {IDC_SELF_ENABLE_ALWAYS, IDC_SELF_DISABLE_INTERVAL, IDC_SELF_DISABLE_ALWAYS},
             IDC_SELF_FROM,
             IDC_SELF_TO},
};

std::string Path(const Schedule& s, const char* rest) { return std::string(s.root) + rest; }

const Schedule* ScheduleOfButton(int id) {
    for (const Schedule& s : kSchedules) {
        for (int button : s.modeButtons) {
            if (button == id) return &s;
        }
    }
    return nullptr;
}

// Anything outside 0 to limit - 1 becomes 0, not the nearest bound: a stored hour of 24 loads as
// 0, while 23 stays 23. QTime is thus given a valid hour and minute whatever the document holds.
int Field(std::int32_t value, int limit) { return value >= 0 && value < limit ? value : 0; }

QTime StoredTime(const config::ConfigDocument& doc, const std::string& point) {
    return QTime(Field(doc.GetInt(point + "/Hour"), 24), Field(doc.GetInt(point + "/Min"), 60));
}

void StoreTime(config::ConfigDocument& doc, const std::string& point, QTime time) {
    // Date, seconds and milliseconds play no part; setter results are not examined.
    (void)doc.SetInt(point + "/Hour", time.hour());
    (void)doc.SetInt(point + "/Min", time.minute());
}

}  // namespace

platform::DialogTemplate SchedulePage::Template() const { return ScheduleTemplate(); }

void SchedulePage::Load() {
    platform::qt::TemplatePage& page = Page();
    const config::ConfigDocument& doc = Document();
    for (const Schedule& s : kSchedules) {
        std::int32_t mode = doc.GetInt(Path(s, "/mode"));
        // The mode is used as an array index below, so a stored value with no button falls back to
        // the first one.
        if (mode < 0 || mode > 2) mode = 0;
        for (int id : s.modeButtons) page.SetChecked(id, false);
        page.SetChecked(s.modeButtons[mode], true);
        const bool interval = mode == config::DisableInInterval;
        page.Control(s.fromPicker)->setEnabled(interval);
        page.Control(s.toPicker)->setEnabled(interval);
        // The times are loaded even when the pickers are disabled, because Store writes all four
        // back whatever the mode.
        page.SetTime(s.fromPicker, StoredTime(doc, Path(s, "/interval/from")));
        page.SetTime(s.toPicker, StoredTime(doc, Path(s, "/interval/to")));
    }
}

void SchedulePage::Store() {
    platform::qt::TemplatePage& page = Page();
    config::ConfigDocument& doc = Document();
    const auto storeMode = [&](const Schedule& s) {
        // The button's position is the number stored: with the third one checked, "/mode" becomes
        // 2. If none is checked, the stored mode stays as it was.
        for (std::size_t index = 0; index < s.modeButtons.size(); ++index) {
            if (page.IsChecked(s.modeButtons[index])) {
                (void)doc.SetInt(Path(s, "/mode"), static_cast<std::int32_t>(index));
                return;
            }
        }
    };
    // The browser's mode, the four pickers, then the filter's mode.
    storeMode(kSchedules[0]);
    for (const Schedule& s : kSchedules) {
        StoreTime(doc, Path(s, "/interval/from"), page.Time(s.fromPicker));
        StoreTime(doc, Path(s, "/interval/to"), page.Time(s.toPicker));
    }
    storeMode(kSchedules[1]);
}

void SchedulePage::OnNotified(int id, Notification notification) {
    platform::qt::TemplatePage& page = Page();
    if (notification == Notification::Clicked) {
        if (const Schedule* s = ScheduleOfButton(id)) {
            // The enumerator doubles as the index of the interval button, so its value and the
            // order of modeButtons must change together.
            const bool interval = id == s->modeButtons[config::DisableInInterval];
            page.Control(s->fromPicker)->setEnabled(interval);
            page.Control(s->toPicker)->setEnabled(interval);
            PostDocumentChanged();
        }
    } else if (notification == Notification::DateTimeChanged) {
        PostDocumentChanged();
    }
}

}  // namespace editor
