// Takes the filter's locks against their order, each function one way; the thread-safety
// check must reject every one of them.
#include "filter/BrowserSink.h"

namespace filter {

void SettingsBeforeFilter(Main& filter) {
    MutexLock settings(filter.Settings().Lock());
    MutexLock outer(filter.FilterLock());
}

void SettingsBeforeWindowList(Main& filter) {
    MutexLock settings(filter.Settings().Lock());
    MutexLock windowList(filter.WindowListLock());
}

void SettingsBeforeLoad(Main& filter) {
    MutexLock settings(filter.Settings().Lock());
    MutexLock loading(filter.Settings().LoadLock());
}

void WindowListBeforeFilter(Main& filter) {
    MutexLock windowList(filter.WindowListLock());
    MutexLock outer(filter.FilterLock());
}

}  // namespace filter
