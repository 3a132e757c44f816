// The registry tests' fixture: each test in its own scratch user environment, so the hives
// are the test's own (never the user's, never another test's), with helpers that read and
// write hive files and values.
#pragma once

#include "platform/Registry.h"
#include "testsupport/ScratchUserFixture.h"

#include <string>

namespace testsupport {

class RegistryFixture : public ScratchUserFixture {
protected:
    std::string HiveFile(const std::string& hive) const;
    std::string ReadHiveFile(const std::string& hive) const;
    void WriteHiveFile(const std::string& hive, const std::string& content) const;

    // Creates (or opens) the key below HKEY_CURRENT_USER with every right.
    UniqueHKey CreateKey(const char* path) const;
    void SetString(HKEY key, const char* name, const std::string& text) const;
    void SetNumber(HKEY key, const char* name, DWORD number) const;
    // The value as text (REG_SZ, without its NUL); fails the test when it cannot be read.
    std::string QueryString(HKEY key, const char* name) const;
};

}  // namespace testsupport
