// A fresh folder for one test's files (tests/support's ScratchFolder), removed afterwards
// with everything in it, also when a test took a right away.
#pragma once

#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const;
    static std::string Read(const std::string& path);
    // The names of the files in the folder, so a test can see that no stray file is left.
    std::vector<std::string> Entries() const;

    testsupport::ScratchFolder scratch_{"quillet-exchange"};
    std::filesystem::path folder_;  // scratch_.Path()
};

}  // namespace testsupport
