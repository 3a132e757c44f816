// The shared parsed copy of a hive: an unchanged file is not read again, every change is
// seen at once, a file with many sibling keys reads in linear time, and a write that finds
// no space fails with its cause and keeps the old file.
#include "RegistryFixture.h"

#include <algorithm>
#include <chrono>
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
// 15 s for 16,000. Sixteen times the siblings must now cost about sixteen times as much,
// give or take what larger memory costs (the quadratic parse took 256 times as long, and
// here 77 times at eight times the siblings). The best of a few runs is compared.
TEST_F(RegistryCacheTest, ManySiblingKeysReadInLinearTime) {
    constexpr double kAtMost = 64;  // between linear (16, up to 40 with the memory) and 256
    int round = 0;
    const auto bestRead = [&](int siblings, int runs, double enough) {
        double best = 1e9;
        for (int run = 0; run < runs && best > enough; ++run) {
            // A new location each time, so the file is parsed anew.
            const std::string location = "/srv/" + std::to_string(++round) + ".xml";
            WriteHiveFile("HKEY_CURRENT_USER", HiveText(siblings, location));
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(ConfigValue(), location);
            best = std::min(
                best,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    const double small = bestRead(2000, 5, 0);
    // A run far past the bound is answer enough: the quadratic read of 32,000 siblings took
    // over a minute.
    const double large = bestRead(32000, 3, small * kAtMost);
    EXPECT_LT(large, small * kAtMost)
        << small << " s for 2,000 siblings, " << large << " s for 32,000";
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
