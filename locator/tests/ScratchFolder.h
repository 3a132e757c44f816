// A fresh folder per test that the registry stand-in and the named events use instead of
// the user's own (XDG_CONFIG_HOME, XDG_RUNTIME_DIR), with helpers for settings documents.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/WinTypes.h"

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path File(const std::string& name) const { return folder_ / name; }
    std::string WriteFile(const std::string& name, const std::string& content) const;
    // The built-in default document saved to a file; returns its path.
    std::string SaveDefaultDocument(const std::string& name) const;
    // The default document's text without Palisar/schedule/self/mode.
    static std::string DocumentWithoutSelfMode();

    // The stored "config" value as raw bytes with its type, or nullopt when the key or
    // value is missing.
    struct StoredValue {
        DWORD type;
        std::string bytes;
    };
    static std::optional<StoredValue> ReadConfigValue();
    static bool ConfigKeyExists();
    static void WriteConfigValue(const std::string& text);

    std::filesystem::path folder_;
};
