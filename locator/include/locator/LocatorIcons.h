// The pictures behind Tandrel's icon ids 128, 201 and 203.
#pragma once

namespace locator {

// Registers them with the window kit. GUI thread, after the application object exists;
// calling it again changes nothing.
void RegisterLocatorIcons();

}  // namespace locator
