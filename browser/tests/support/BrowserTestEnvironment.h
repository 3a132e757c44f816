// Test support for the browser's end-to-end tests: a private scratch folder for the
// registry stand-in and the runtime files of this test process, the engine's headless
// flags, the application object, and small waiting helpers that spin the event loop.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <string>

#include "testsupport/ScratchUser.h"

class QWebEnginePage;

namespace testsupport {

// Called from main before anything else: makes the process's scratch user environment
// (tests/support's ScratchUser: HOME, the XDG folders and the runtime folder, where the
// engine keeps its profile too), selects the offscreen platform and prepares the engine's
// flags.
void PrepareTestProcess();
// Called from main at the end: the environment comes back and the folder goes.
void FinishTestProcess();
// The scratch folder of this process ("" when it could not be made).
const std::string& ProcessScratchFolder();

// Spins the event loop until `done` holds or `timeoutMs` passes; the final answer of done.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000);
// Runs script in the page's main world and waits for its result (invalid on timeout).
QVariant RunScript(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);

// Registers a helper-object library as the original registration did: the class under
// HKEY_CLASSES_ROOT\CLSID with its InprocServer32 path, and the Browser Helper Objects entry.
bool RegisterHelperObject(const std::string& clsid, const std::string& libraryPath);

}  // namespace testsupport
