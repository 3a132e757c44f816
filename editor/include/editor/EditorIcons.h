// The pictures behind Quillet's icon ids: the program icon, the page icons, the offline
// pane's two drives, the tree's five images and the ten toolbar images; and the two
// bitmaps of the Help dialogs, the light bulb (102) and the logo (215).
#pragma once

#include <QPixmap>

namespace editor {

// Registers them with the window kit. GUI thread, after the application object exists;
// calling it again changes nothing.
void RegisterEditorIcons();

// Bitmap IDB_LIGHT_BULB or IDB_LOGO at its own size in pixels (26 x 32, 246 x 65), drawn
// for `devicePixelRatio`; a null pixmap for any other id.
QPixmap EditorBitmap(int id, qreal devicePixelRatio = 1.0);

}  // namespace editor
