#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace palisar::fuzz {

void CheckFailed(const char* condition, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n  %s\n", condition, file, line,
                 detail.c_str());
    std::abort();
}

namespace {

struct Scratch {
    Scratch() {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/palisar-fuzz-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) path = made;
        ::chmod(path.c_str(), 0700);
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& ScratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

void UseScratchHome() {
    const std::string& folder = ScratchFolder();
    for (const char* part : {"/config", "/machine", "/runtime"})
        ::mkdir((folder + part).c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    // The machine-wide registry stores too, so an installed package's are never read.
    ::setenv("XDG_CONFIG_DIRS", (folder + "/machine").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    ::setenv("HOME", folder.c_str(), 1);
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

}  // namespace palisar::fuzz
