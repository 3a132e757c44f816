// Dialog templates 106 (the General page) and 107 (the Schedule page), as the resource
// script lays them out: child dialogs without caption or frame, with the control-parent and
// sunken client-edge styles, in MS Sans Serif 8 pt. Templates 204 (Tip of the Day) and 100
// (About): modal pop-ups with caption, system menu and modal frame, in the same font.
#pragma once

#include <string>

#include "platform/DialogTemplate.h"

namespace editor {

platform::DialogTemplate GeneralTemplate();
platform::DialogTemplate ScheduleTemplate();
// `siteHost`: the text of the site link (the host name of the maker's web site).
platform::DialogTemplate TipTemplate();
platform::DialogTemplate AboutTemplate(const std::string& siteHost);

}  // namespace editor
