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
#include <sys/stat.h>

namespace browser::testing {
namespace {
std::string scratch;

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
    char pattern[] = "/tmp/palisar-browser-test-XXXXXX";
    if (char* made = ::mkdtemp(pattern)) {
        scratch = made;
        ::chmod(made, 0700);
        std::string config = scratch + "/config";
        std::string runtime = scratch + "/runtime";
        ::mkdir(config.c_str(), 0700);
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("HOME", scratch.c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrepareBrowserProcess();
}

const std::string& ScratchFolder() { return scratch; }

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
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
    WaitFor([&] { return finished; }, timeoutMs);
    return result;
}

bool RegisterHelperObject(const std::string& clsid, const std::string& libraryPath) {
    return SetDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, "Palisar test helper") &&
           SetDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", libraryPath) &&
           SetDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "Apartment",
                      "ThreadingModel") &&
           SetDefault(HKEY_LOCAL_MACHINE, std::string(kBrowserHelperObjectsKey) + "\\" + clsid,
                      "helper");
}

}  // namespace browser::testing
