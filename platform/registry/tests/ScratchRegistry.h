// Points the registry at a fresh private folder for one test and removes it afterwards, so
// tests never touch the user's own hives and never see each other's.
#pragma once

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <string>

class ScratchRegistry : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string HiveFile(const std::string& hive) const;
    std::string ReadHiveFile(const std::string& hive) const;
    void WriteHiveFile(const std::string& hive, const std::string& content) const;

    // Creates (or opens) the key below HKEY_CURRENT_USER with every right.
    UniqueHKey CreateKey(const char* path) const;
    void SetString(HKEY key, const char* name, const std::string& text) const;
    void SetNumber(HKEY key, const char* name, DWORD number) const;
    // The value as text (REG_SZ, without its NUL); fails the test when it cannot be read.
    std::string QueryString(HKEY key, const char* name) const;

    std::string folder_;
};
