// Centring a top-level window over another one or over the screen's work area, kept
// inside the work area, as the platform's CenterWindow does.
#pragma once

#include <QWidget>

namespace platform::qt {

// `reference` null or hidden: the screen's work area.
void CentreWindow(QWidget* window, QWidget* reference);

}  // namespace platform::qt
