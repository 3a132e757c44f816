#include "ImportFile.h"

#include "exchange/SiteListReaders.h"
#include "platform/DocumentFetch.h"

namespace quillet::exchange {

std::string LocalPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    return "./" + path;
}

bool ReadImportFile(const std::string& path, std::string& bytes) {
    if (path.empty()) return false;
    platform::FetchLimits limits;
    limits.maxBytes = kMaxImportBytes;
    // FetchDocument reads a regular file only; a FIFO or a device never blocks it.
    return platform::FetchDocument(LocalPath(path), bytes, limits) == platform::FetchResult::Ok;
}

}  // namespace quillet::exchange
