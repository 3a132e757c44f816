// Dialog templates 106 (the General page) and 107 (the Schedule page), as the resource
// script lays them out: child dialogs without caption or frame, with the control-parent and
// sunken client-edge styles, in MS Sans Serif 8 pt.
#pragma once

#include "platform/DialogTemplate.h"

namespace editor {

platform::DialogTemplate GeneralTemplate();
platform::DialogTemplate ScheduleTemplate();

}  // namespace editor
