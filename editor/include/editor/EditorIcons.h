// The pictures behind Quillet's icon ids: the program icon, the page icons, the offline
// pane's two drives, the tree's five images and the ten toolbar images.
#pragma once

namespace editor {

// Registers them with the window kit. GUI thread, after the application object exists;
// calling it again changes nothing.
void RegisterEditorIcons();

}  // namespace editor
