/*
 * Gives the test process its scratch user and waits for asynchronous work by running the Qt event
 * loop. PrepareTestProcess comes before the application object and the tests, because the registry
 * writes and the engine's files belong in the scratch environment. RunScript builds on WaitFor to
 * turn the engine's callback into a return value.
 */
#include "BrowserTestEnvironment.h"

#include "browser/HelperObjectHost.h"
#include "browser/ProcessSetup.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <cstdlib>
#include <memory>

namespace testsupport {

using namespace browser;  // the code under test
namespace {
// The process's scratch user environment, from PrepareTestProcess to FinishTestProcess.
std::unique_ptr<ScratchUser> user;
// Kept as a string so ProcessScratchFolder can return a reference; it stays empty if the folder
// could not be made.
std::string scratch;

// A null valueName writes the key's default value. The stored size includes the terminating zero,
// as REG_SZ expects.
bool SetDefault(HKEY root, const std::string& path, const std::string& value,
                const char* valueName = nullptr) {
    UniqueHKey key;
    if (RegCreateKeyExA(root, path.c_str(), KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), valueName, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}
}  // namespace

void PrepareTestProcess() {
    user = std::make_unique<ScratchUser>("palisar-browser-test");
    if (user->Ok()) scratch = user->Path().string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrepareBrowserProcess();
}

void FinishTestProcess() {
    user.reset();
    scratch.clear();
}

const std::string& ProcessScratchFolder() { return scratch; }

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // Asked once more at the deadline, so work finished in the last round is not reported as a
        // timeout.
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariant RunScript(QWebEnginePage* page, const QString& script, int timeoutMs) {
    QVariant result;
    bool finished = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        finished = true;
    });
    // Waits on the flag rather than on the result, since a script that yields no value also
    // delivers an invalid QVariant.
    WaitFor([&] { return finished; }, timeoutMs);
    return result;
}

// Stops at the first write that fails and leaves the earlier ones in place.
bool RegisterHelperObject(const std::string& clsid, const std::string& libraryPath) {
    return SetDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, "Palisar test helper") &&
           SetDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", libraryPath) &&
           SetDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "Apartment",
                      "ThreadingModel") &&
           SetDefault(HKEY_LOCAL_MACHINE, std::string(kBrowserHelperObjectsKey) + "\\" + clsid,
                      "helper");
}

}  // namespace testsupport
