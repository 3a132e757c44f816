// What the browser process must arrange before the application object exists.
#pragma once

namespace browser {

// Completes the engine's command-line flags (QTWEBENGINE_CHROMIUM_FLAGS): the engine's
// sandbox cannot run as root, so it is switched off then (and only then); on the offscreen
// platform there is no GPU to use. Flags the caller already set are kept.
void PrepareEngineEnvironment();

// The engine's and Qt's own logging: quiet (no context dump at start, the engine's log
// only for fatal errors) unless `verbose` or the environment's PALISAR_DEBUG (set and not
// "0") asks for it. Logging rules and flags the caller already set are kept.
void PrepareLogging(bool verbose);

// PrepareEngineEnvironment, PrepareLogging(verbose) and the registration of the browser's
// URL schemes.
void PrepareBrowserProcess(bool verbose = false);

}  // namespace browser
