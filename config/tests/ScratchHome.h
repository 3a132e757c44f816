// Points the registry and the named events at a fresh folder for one test, so tests never
// touch the user's own settings and never see each other's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path File(const std::string& name) const { return folder_ / name; }
    std::string WriteFile(const std::string& name, const std::string& content) const;
    // Stores the configured location exactly as the locator would.
    void StoreLocation(const std::string& location) const;

    std::filesystem::path folder_;
};
