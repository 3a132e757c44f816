#include "platform/DocumentFetch.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {
namespace {

bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// The scheme of "scheme:rest" as RFC 3986 spells it, or empty for a plain path. A single
// letter before the colon would be a drive letter elsewhere; here it is no scheme we fetch,
// so it is still returned as a scheme and refused by the caller.
std::string_view SchemeOf(std::string_view location) {
    if (location.empty() || !IsAsciiAlpha(location[0])) return {};
    for (std::size_t i = 1; i < location.size(); ++i) {
        const char c = location[i];
        if (c == ':') return location.substr(0, i);
        if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return {};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PercentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        const char decoded = static_cast<char>(hi * 16 + lo);
        // A NUL would cut the path short when it reaches the kernel.
        if (decoded == '\0') return false;
        out.push_back(decoded);
        i += 2;
    }
    return true;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

Unexpected Failure(ErrorKind kind, std::string message) {
    return Unexpected(kind, std::move(message));
}

// errno as its text ("No such file or directory") and a kind.
Unexpected ErrnoFailure(int error) {
    const ErrorKind kind = (error == ENOENT || error == ENOTDIR) ? ErrorKind::NotFound
                           : (error == EACCES || error == EPERM) ? ErrorKind::Refused
                                                                 : ErrorKind::Io;
    return Failure(kind, std::strerror(error));
}

Result<std::string> ReadLocalFile(const std::string& path, std::size_t maxBytes) {
    if (path.empty()) return Failure(ErrorKind::BadLocation, "no location given");
    // O_NONBLOCK keeps a FIFO or a device from blocking the open; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ErrnoFailure(errno);
    FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ErrnoFailure(errno);
    if (S_ISDIR(st.st_mode)) return Failure(ErrorKind::BadLocation, "is a folder");
    if (!S_ISREG(st.st_mode)) return Failure(ErrorKind::BadLocation, "not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return Failure(ErrorKind::TooLarge, LargerThan(maxBytes));
    }

    std::string data;
    // One byte more than the file holds, so that reading it needs no second buffer: a read
    // that fills that byte too means the file grew while we read it.
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > maxBytes) return Failure(ErrorKind::TooLarge, LargerThan(maxBytes));
            data.resize(data.size() < 4096 ? 4096 : data.size() * 2);
        }
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoFailure(errno);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        if (used > maxBytes) return Failure(ErrorKind::TooLarge, LargerThan(maxBytes));
    }
    data.resize(used);
    return data;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct WriteState {
    std::string* body;
    std::size_t maxBytes;
    bool tooLarge = false;
};

extern "C" std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<WriteState*>(user);
    const std::size_t n = size * count;
    if (n > state->maxBytes - state->body->size()) {
        state->tooLarge = true;
        return 0;  // anything short of n aborts the transfer with CURLE_WRITE_ERROR
    }
    state->body->append(data, n);
    return n;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// curl's own words for a failed transfer: the detailed message when it wrote one.
std::string CurlText(CURLcode rc, const char* detail) {
    return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(rc));
}

Result<std::string> FetchOverNetwork(std::string_view url, const FetchLimits& limits) {
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Failure(ErrorKind::Network, "cannot start a network transfer");
    CURL* h = curl.get();

    const std::string urlText(url);
    std::string received;
    WriteState state{&received, limits.maxBytes};
    char detail[CURL_ERROR_SIZE] = {};

    bool ok = curl_easy_setopt(h, CURLOPT_URL, urlText.c_str()) == CURLE_OK;
    // Restricted for the request and every redirect: a server must not send us to file:,
    // ftp: or any other handler libcurl may have built in.
    ok = ok && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_MAXREDIRS, limits.maxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(limits.connectTimeout.count())) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                                static_cast<long>(limits.totalTimeout.count())) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                                static_cast<long>(limits.lowSpeedTime.count())) == CURLE_OK;
    // A declared length over the cap fails before the body arrives; the write callback
    // catches bodies without a length.
    ok = ok && curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(limits.maxBytes)) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_USERAGENT, "Palisar/1.0") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_WRITEDATA, &state) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail) == CURLE_OK;
    if (!ok) return Failure(ErrorKind::Network, "cannot set up the network transfer");

    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (state.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        return Failure(ErrorKind::TooLarge, LargerThan(limits.maxBytes));
    }
    if (rc == CURLE_HTTP_RETURNED_ERROR) {
        return Unexpected(
            Error(status == 404 || status == 410 ? ErrorKind::NotFound : ErrorKind::Network,
                  "HTTP " + std::to_string(status), static_cast<int>(status)));
    }
    if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT) {
        // Only a redirect can bring us here (the first URL's scheme was checked):
        // the location we were given does not lead to a document we may read.
        return Failure(ErrorKind::BadLocation, "redirected elsewhere: " + CurlText(rc, detail));
    }
    if (rc != CURLE_OK) return Failure(ErrorKind::Network, CurlText(rc, detail));
    // A 3xx that was not followed (no Location) or any other non-2xx is no document.
    if (status < 200 || status > 299) {
        return Unexpected(
            Error(ErrorKind::Network, "HTTP " + std::to_string(status), static_cast<int>(status)));
    }
    return received;
}

}  // namespace

std::string LargerThan(std::size_t maxBytes) {
    constexpr std::size_t kMiB = std::size_t{1024} * 1024;
    if (maxBytes >= kMiB && maxBytes % kMiB == 0) {
        return "larger than " + std::to_string(maxBytes / kMiB) + " MiB";
    }
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

bool FileUrlToPath(std::string_view url, std::string& path) {
    // A NUL would cut the path short when it reaches the kernel, written or escaped.
    if (url.find('\0') != std::string_view::npos) return false;
    const std::string_view scheme = SchemeOf(url);
    if (!EqualsAsciiNoCase(scheme, "file")) return false;
    std::string_view rest = url.substr(scheme.size() + 1);
    // Query and fragment are not part of the path; a '?' or '#' in a file name is escaped.
    const std::size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos) rest = rest.substr(0, end);

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsAsciiNoCase(host, "localhost")) return false;
        if (slash == std::string_view::npos) return false;
        rest.remove_prefix(slash);
    }
    // "file:/a/b" (no authority) names the same path as "file:///a/b".
    if (rest.empty() || rest[0] != '/') return false;
    std::string decoded;
    if (!PercentDecode(rest, decoded)) return false;
    path = std::move(decoded);
    return true;
}

Result<std::string> FetchDocument(std::string_view location, const FetchLimits& limits) {
    // The kernel and libcurl would stop reading at a NUL and fetch something else.
    if (location.find('\0') != std::string_view::npos) {
        return Failure(ErrorKind::BadLocation, "the location holds a NUL byte");
    }
    const std::string_view scheme = SchemeOf(location);
    if (scheme.empty()) return ReadLocalFile(std::string(location), limits.maxBytes);
    if (EqualsAsciiNoCase(scheme, "file")) {
        std::string path;
        if (!FileUrlToPath(location, path)) {
            return Failure(ErrorKind::BadLocation, "not a file URL of this machine");
        }
        return ReadLocalFile(path, limits.maxBytes);
    }
    if (EqualsAsciiNoCase(scheme, "http") || EqualsAsciiNoCase(scheme, "https")) {
        return FetchOverNetwork(location, limits);
    }
    return Failure(ErrorKind::BadLocation,
                   "only file, http and https locations can be read, not " + std::string(scheme));
}

FetchResult FetchDocument(std::string_view location, std::string& body, const FetchLimits& limits) {
    Result<std::string> fetched = FetchDocument(location, limits);
    if (fetched) {
        body = std::move(*fetched);
        return FetchResult::Ok;
    }
    switch (fetched.error().Kind()) {
        case ErrorKind::NotFound:
            return FetchResult::NotFound;
        case ErrorKind::TooLarge:
            return FetchResult::TooLarge;
        case ErrorKind::Network:
            return FetchResult::NetworkError;
        default:
            return FetchResult::BadLocation;
    }
}

}  // namespace platform
