// Points the registry stand-in and the named events at a fresh 0700 folder for the life of
// one object, so filter tests never touch the user's own settings and never see each
// other's, also when ctest runs them in parallel.
#pragma once

#include <filesystem>
#include <string>

namespace filtertest {

class ScratchEnvironment {
public:
    ScratchEnvironment();
    ~ScratchEnvironment();
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    bool Ok() const { return !folder_.empty(); }
    const std::filesystem::path& Folder() const { return folder_; }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& content) const;
    // Stores the configured location as the locator writes it.
    bool StoreLocation(const std::string& location) const;
    bool RemoveLocation() const;

private:
    std::filesystem::path folder_;
    std::string oldConfigHome_;
    std::string oldRuntimeDir_;
    bool hadConfigHome_ = false;
    bool hadRuntimeDir_ = false;
};

}  // namespace filtertest
