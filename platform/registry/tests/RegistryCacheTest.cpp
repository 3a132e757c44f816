// The shared parsed copy of a hive: an unchanged file is not read again, every change is
// seen at once, a file with many sibling keys reads with a few name comparisons a key, and
// a write that finds no space fails with its cause and keeps the old file.
#include "RegistryFixture.h"
#include "RegistryNames.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using RegistryCacheTest = testsupport::RegistryFixture;

// Bytes this process has read through read() so far.
long long BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = -1;
    while (io >> field) {
        if (field == "rchar:") {
            io >> value;
            break;
        }
    }
    return value;
}

// A hive with `siblings` keys under Software\Sites, each holding one value, plus
// Software\Korvane\Palisar\2.0 "config" = location.
std::string HiveText(int siblings, const std::string& location) {
    std::string text = "Palisar Registry Version 1\n[HKEY_CURRENT_USER\\Software\\Sites]\n";
    for (int i = 0; i < siblings; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Sites\\site" + std::to_string(i) +
                ".example]\n\"v\"=dword:" + std::string(8 - std::to_string(i % 10).size(), '0') +
                std::to_string(i % 10) + "\n";
    }
    text +=
        "[HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0]\n\"config\"=\"" + location + "\"\n";
    return text;
}

std::string ConfigValue() {
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane\\Palisar\\2.0", 0, KEY_QUERY_VALUE,
                      key.put()) != ERROR_SUCCESS)
        return "<no key>";
    char buffer[260];
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key.get(), "config", nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return "<no value>";
    return std::string(buffer, size - 1);
}

// The browser polls its settings once a second: with nothing changed, no poll reads the
// file (before, every call read and parsed the whole hive).
TEST_F(RegistryCacheTest, AnUnchangedHiveIsNotReadAgain) {
    WriteHiveFile("HKEY_CURRENT_USER", HiveText(2000, "/srv/a.xml"));
    const auto fileSize =
        static_cast<long long>(std::filesystem::file_size(HiveFile("HKEY_CURRENT_USER")));
    ASSERT_EQ(ConfigValue(), "/srv/a.xml");
    // Until its time stamps are older than any file system's step, a file is compared on
    // each read; past that its stamp alone vouches for it.
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(ConfigValue(), "/srv/a.xml");
    const long long before = BytesReadSoFar();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(ConfigValue(), "/srv/a.xml");
    EXPECT_LT(BytesReadSoFar() - before, fileSize) << "the hive was read again";
}

// A change is seen at once: by this process's writer, by a hand edit in place of the same
// size a moment after the last read, and by a file replaced whole.
TEST_F(RegistryCacheTest, EveryChangeIsSeenAtOnce) {
    WriteHiveFile("HKEY_CURRENT_USER", HiveText(100, "/srv/a.xml"));
    ASSERT_EQ(ConfigValue(), "/srv/a.xml");
    WriteHiveFile("HKEY_CURRENT_USER", HiveText(100, "/srv/b.xml"));  // same size, same inode
    EXPECT_EQ(ConfigValue(), "/srv/b.xml");

    UniqueHKey key = CreateKey("Software\\Korvane\\Palisar\\2.0");
    SetString(key.get(), "config", "/srv/c.xml");
    EXPECT_EQ(ConfigValue(), "/srv/c.xml");

    const std::string replacement = HiveFile("HKEY_CURRENT_USER") + ".new";
    std::ofstream(replacement) << HiveText(100, "/srv/d.xml");
    ASSERT_EQ(std::rename(replacement.c_str(), HiveFile("HKEY_CURRENT_USER").c_str()), 0);
    EXPECT_EQ(ConfigValue(), "/srv/d.xml");

    std::filesystem::remove(HiveFile("HKEY_CURRENT_USER"));
    EXPECT_EQ(ConfigValue(), "<no key>");
}

// Reading a hive once cost a scan of the siblings per key: 3.7 s for 8,000 siblings and
// 15 s for 16,000. The registry counts every comparison of two names it makes; reading a
// hive must take a few per key however many siblings the key has (a scan per key takes
// half the siblings on average: 8,000 each at 16,000 siblings), so sixteen times the
// siblings cost at most about sixteen times the comparisons. (Its speed is measured by
// bench_platform.)
TEST_F(RegistryCacheTest, ManySiblingKeysReadWithAFewNameComparisonsEach) {
    int round = 0;
    const auto comparisonsToRead = [&](int siblings) {
        // A new location each time, so the file is parsed anew.
        const std::string location = "/srv/" + std::to_string(++round) + ".xml";
        WriteHiveFile("HKEY_CURRENT_USER", HiveText(siblings, location));
        const std::uint64_t before = platform::registry::NameComparisons();
        EXPECT_EQ(ConfigValue(), location);
        return platform::registry::NameComparisons() - before;
    };
    constexpr std::uint64_t kPerKey = 4;
    const std::uint64_t small = comparisonsToRead(1000);
    const std::uint64_t large = comparisonsToRead(16000);
    // Each sibling's path passes Software and Sites: the count sees the parse.
    EXPECT_GE(small, 2 * 1000u);
    EXPECT_LE(small, kPerKey * 1000);
    EXPECT_LE(large, kPerKey * 16000);
    EXPECT_LE(large, 17 * small) << small << " comparisons for 1,000 siblings, " << large
                                 << " for 16,000";
}

// Disk full (here: the file size limit, which fails writes as a full disk does): the write
// fails with ERROR_DISK_FULL, the old file is kept whole and no temporary file is left.
TEST_F(RegistryCacheTest, AWriteWithoutSpaceFailsWithItsCauseAndKeepsTheOldFile) {
    UniqueHKey key = CreateKey("Software\\Korvane\\Palisar\\2.0");
    SetString(key.get(), "config", "/srv/a.xml");
    const std::string before = ReadHiveFile("HKEY_CURRENT_USER");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = before.size() + 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(4096, 'x');
    const LSTATUS status =
        RegSetValueExA(key.get(), "big", REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()),
                       static_cast<DWORD>(big.size() + 1));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(status, ERROR_DISK_FULL);
    EXPECT_EQ(ReadHiveFile("HKEY_CURRENT_USER"), before);
    EXPECT_FALSE(std::filesystem::exists(HiveFile("HKEY_CURRENT_USER") + ".tmp"));
    EXPECT_EQ(ConfigValue(), "/srv/a.xml");
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key.get(), "big", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

}  // namespace
