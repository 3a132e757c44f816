// Takes the filter's locks against their order, each function one way; the thread-safety
// check must reject every one of them.
#include "filter/BrowserSink.h"

namespace filter {

void SettingsBeforeFilter(Main& filter) {
    MutexLock settings(filter.Settings().Lock());
    MutexLock outer(filter.FilterLock());
}

void SinkBeforeRegistry(Main& filter, BrowserSink& sink) {
    MutexLock sinkLock(sink.Lock());
    MutexLock registry(filter.RegistryLock());
}

void SettingsBeforeSink(Main& filter, BrowserSink& sink) {
    MutexLock settings(filter.Settings().Lock());
    MutexLock sinkLock(sink.Lock());
}

void RegistryBeforeFilter(Main& filter) {
    MutexLock registry(filter.RegistryLock());
    MutexLock outer(filter.FilterLock());
}

}  // namespace filter
