// What the browser process must arrange before the application object exists.
#pragma once

namespace browser {

// Completes the engine's command-line flags (QTWEBENGINE_CHROMIUM_FLAGS): the engine's
// sandbox cannot run as root, so it is switched off then (and only then); on the offscreen
// platform there is no GPU to use. Flags the caller already set are kept.
void PrepareEngineEnvironment();

// PrepareEngineEnvironment plus the browser's URL scheme registration.
void PrepareBrowserProcess();

}  // namespace browser
