// The rules of the two settings pages, without their controls: what the General and the
// Schedule page show for a document, and what they write back when they are stored (when
// the page is left, and before every save).
//
// General (Palisar/general):
// - mode 0 <-> "Visual Mode", 1 <-> "Only Allowed Sites"; a stored 2 checks neither and is
//   kept by a store (nothing is written without a checked button); any other value shows
//   "Visual Mode" and is stored as 0;
// - banners, popup, disbanned and password/enable <-> the four check boxes (1 or 0);
// - the password box is never filled from the document; a typed password (its first 259
//   characters) is stored in its hashed form only when "Enable" is checked and the box is
//   not empty. Storing the same typed text again in one showing of the page keeps the
//   stored form it made (a fresh salt each time would change the document for nothing).
// - "Disable Baned Sites" is enabled exactly while the mode is not "Only Allowed Sites".
// Schedule (Palisar/schedule/ie, the browser's; Palisar/schedule/self, the filter's):
// - each mode 0, 1, 2 <-> "Enable Always", "Disable in Interval", "Disable Always" (a
//   value outside 0..2 shows "Enable Always" and is stored as 0);
// - each From and To <-> an Hour and a Min element, shown as stored, 0 as 0 (an hour
//   outside 0..23 or a minute outside 0..59 shows 0);
// - the two pickers of a schedule are enabled exactly while its mode is "Disable in
//   Interval".
//
// A store writes every value, changed or not, and leaves the modified flag to the pages'
// change notices. When a value really changed, the store is a step of the history: its
// Undo writes the elements' former texts back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/ConfigDocument.h"

namespace quillet::core {

class DocumentSession;

// The password box passes at most this many characters on to the stored form.
inline constexpr std::size_t kMaxPasswordChars = 259;

struct GeneralValues {
    int mode = 0;  // the checked radio button: 0, 1, or 2 for neither
    bool banners = false;
    bool popup = false;
    bool disbanned = false;
    bool passwordEnable = false;
};

struct GeneralControls {
    std::optional<int> mode;  // the first checked radio button, none when neither is
    bool banners = false;
    bool popup = false;
    bool disbanned = false;
    bool passwordEnable = false;
    std::string typedPassword;
};

// The stored form the page made for a typed password, so that storing the same text again
// keeps it. One per showing of the page.
struct PasswordMemo {
    std::string typed;
    std::string stored;
};

GeneralValues LoadGeneral(const config::ConfigDocument& document);
void StoreGeneral(DocumentSession& session, const GeneralControls& controls, PasswordMemo& memo);
inline bool BannedBoxEnabled(int mode) { return mode != config::OnlyAllowedSites; }
// The first kMaxPasswordChars characters of a typed password, never half a character.
std::string_view PasswordPart(std::string_view typed);

struct ClockTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const ClockTime&) const = default;
};

struct ScheduleValues {
    struct Part {
        int mode = 0;
        ClockTime from;
        ClockTime to;
    };
    Part ie;
    Part self;
};

struct ScheduleControls {
    struct Part {
        std::optional<int> mode;  // the first checked radio button of the group
        ClockTime from;
        ClockTime to;
    };
    Part ie;
    Part self;
};

ScheduleValues LoadSchedule(const config::ConfigDocument& document);
void StoreSchedule(DocumentSession& session, const ScheduleControls& controls);
inline bool PickersEnabled(int mode) { return mode == config::DisableInInterval; }

}  // namespace quillet::core
