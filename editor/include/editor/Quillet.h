// The program from start to end: the frame is created (hidden), shown, and the event loop
// runs until the frame's window closes.
//
// Exit statuses: 1 after the window closed; 0 when the frame window could not be created;
// 1 at once, after the message "Invalid resource", when not even the built-in default
// document can be used. The caller has made the application object, installed the host
// services and registered the icons (main.cpp).
#pragma once

#include "editor/EditorFrame.h"

namespace editor {

int RunQuillet(EditorFrame::Options options = {});

}  // namespace editor
