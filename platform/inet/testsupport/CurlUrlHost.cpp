#include "CurlUrlHost.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace testsupport {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

}  // namespace

std::optional<std::string> CurlHost(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* raw = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return std::nullopt;
    const std::unique_ptr<char, CurlTextDeleter> host(raw);
    std::string text(host.get());
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    return text;
}

bool SameHost(const std::string& ours, const std::string& theirs) {
    if (ours.find(':') == std::string::npos) return ours == theirs;
    in6_addr a{};
    in6_addr b{};
    return inet_pton(AF_INET6, ours.c_str(), &a) == 1 &&
           inet_pton(AF_INET6, theirs.c_str(), &b) == 1 && std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsNumericAddress(const std::string& host) {
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace testsupport
