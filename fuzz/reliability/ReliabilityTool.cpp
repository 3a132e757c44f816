// The writer and the checker of the crash and disk-full loops (fuzz/reliability.sh).
//
//   palisar_reliability_tool registry-writer FIRST  writes HKCU\Software\Crash "value",
//                                                   versions FIRST, FIRST+1, ... (until
//                                                   killed)
//   palisar_reliability_tool registry-set N         writes version N once
//   palisar_reliability_tool registry-check         the hive reads whole and holds one
//                                                   complete version of the value
//   palisar_reliability_tool document-writer PATH FIRST   saves the settings document,
//                                                   versions FIRST, FIRST+1, ... (until
//                                                   killed)
//   palisar_reliability_tool document-check PATH [SITES]  the document loads, validates
//                                                   and is one complete version (or does
//                                                   not exist yet)
//   palisar_reliability_tool document-save PATH N SITES   saves version N once
//   palisar_reliability_tool document-watch PATH SECONDS  loads the document again and
//                                                   again while others save it; prints
//                                                   "LOADS BROKEN"
//   palisar_reliability_tool registry-full BYTES    one write of a value of BYTES bytes
//                                                   that cannot fit: fails with its cause,
//                                                   the old hive stays as it was
//   palisar_reliability_tool document-full PATH SITES   one save of a document with SITES
//                                                   sites that cannot fit: fails, the old
//                                                   document stays as it was
//
// Every version carries its number in a marker and in a body that is derived from the
// number, so a checker can tell a whole version from a mixture of two. Exit status 0 when
// the check holds, 1 when it does not (with the reason on standard error), 2 on misuse.
#include "RegistryFormat.h"
#include "config/ConfigDocument.h"
#include "config/DefaultDocument.h"
#include "platform/Registry.h"

#include <csignal>
#include <ctime>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr char kKey[] = "Software\\Crash";

// Version n of the registry value: its number, then a body of about 20 KB made from it.
std::string RegistryVersion(unsigned long n) {
    std::string text = std::to_string(n) + ":";
    for (int i = 0; i < 2000; ++i)
        text += std::to_string((n * 2654435761u + i) % 1000000007u) + ",";
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

LSTATUS SetValue(unsigned long n) {
    UniqueHKey key;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS, key.put());
    if (status != ERROR_SUCCESS) return status;
    const std::string text = RegistryVersion(n);
    return RegSetValueExA(key.get(), "value", REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

int RegistryWriter(unsigned long first) {
    for (unsigned long n = first;; ++n) {
        if (SetValue(n) != ERROR_SUCCESS) return Fail("a write failed");
    }
}

int RegistryCheck() {
    const std::string file = platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg";
    const std::string text = ReadFile(file);
    platform::registry::RegKey root("HKEY_CURRENT_USER");
    if (!platform::registry::ParseHive(text, "HKEY_CURRENT_USER", root))
        return Fail("the hive file is not whole");
    UniqueHKey key;
    const LSTATUS open = RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, key.put());
    if (open == ERROR_FILE_NOT_FOUND && text.find("Crash") == std::string::npos) {
        std::printf("0\n");  // killed before the first write
        return 0;
    }
    if (open != ERROR_SUCCESS) return Fail("the key cannot be opened");
    char buffer[65536];
    DWORD size = sizeof buffer;
    LSTATUS status =
        RegQueryValueExA(key.get(), "value", nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        std::printf("0\n");  // killed between making the key and the first write
        return 0;
    }
    if (status != ERROR_SUCCESS) return Fail("the value cannot be read");
    const std::string value(buffer, size - 1);
    const unsigned long n = std::strtoul(value.c_str(), nullptr, 10);
    if (value != RegistryVersion(n)) return Fail("the value is no complete version");
    std::printf("%lu\n", n);
    return 0;
}

// Version n of the document: the default document with 2,000 banned sites named from n and
// the number in the password element.
bool MakeDocument(config::ConfigDocument& document, unsigned long n, int sites) {
    if (!document.LoadDefault()) return false;
    std::string names;
    for (int i = 0; i < sites; ++i)
        names += "v" + std::to_string(n) + "-site" + std::to_string(i) + ".example\r\n";
    return document.AddSites(config::kBannedListPath, names) &&
           document.SetText("Palisar/general/password", "version " + std::to_string(n));
}

int DocumentWriter(const std::string& path, unsigned long first) {
    for (unsigned long n = first;; ++n) {
        config::ConfigDocument document;
        if (!MakeDocument(document, n, 2000) || !document.Save(path)) return Fail("a save failed");
    }
}

// Why the document at path is no complete version (nullopt when it is one, or when it does
// not exist yet: version 0).
std::optional<std::string> CheckDocument(const std::string& path, int sites, unsigned long& n) {
    n = 0;
    if (!std::ifstream(path)) return std::nullopt;  // killed before the first save
    config::ConfigDocument document;
    if (!document.Load(path)) return "the document does not load and validate";
    std::string marker;
    if (!document.GetText("Palisar/general/password", marker) || marker.rfind("version ", 0) != 0)
        return "no version marker";
    n = std::strtoul(marker.c_str() + 8, nullptr, 10);
    config::ConfigDocument expected;
    if (!MakeDocument(expected, n, sites)) return "cannot make the expected version";
    if (document.Document().ToString() != expected.Document().ToString())
        return "the document is no complete version";
    return std::nullopt;
}

int DocumentCheck(const std::string& path, int sites) {
    unsigned long n = 0;
    if (auto why = CheckDocument(path, sites, n)) return Fail(*why);
    std::printf("%lu\n", n);
    return 0;
}

int DocumentWatch(const std::string& path, int seconds) {
    const std::time_t end = std::time(nullptr) + seconds;
    unsigned long loads = 0;
    unsigned long broken = 0;
    while (std::time(nullptr) < end) {
        unsigned long n = 0;
        if (CheckDocument(path, 2000, n)) ++broken;
        ++loads;
    }
    std::printf("%lu %lu\n", loads, broken);
    return broken == 0 ? 0 : 1;
}

int RegistryFull(unsigned long bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the write instead
    const std::string file = platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg";
    const std::string before = ReadFile(file);
    UniqueHKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return Fail("cannot open the key");
    const std::string big(bytes, 'x');
    const LSTATUS status =
        RegSetValueExA(key.get(), "big", REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()),
                       static_cast<DWORD>(big.size() + 1));
    if (status == ERROR_SUCCESS) return Fail("the write fitted: make it larger");
    if (status != ERROR_DISK_FULL)
        return Fail("failed with " + std::to_string(status) + ", not ERROR_DISK_FULL");
    if (ReadFile(file) != before) return Fail("the old hive changed");
    return RegistryCheck();
}

int DocumentFull(const std::string& path, int sites) {
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string before = ReadFile(path);
    config::ConfigDocument document;
    if (!MakeDocument(document, 999999, sites)) return Fail("cannot make the document");
    if (document.Save(path)) return Fail("the save fitted: make it larger");
    if (ReadFile(path) != before) return Fail("the old document changed");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "registry-writer" && argc > 2)
        return RegistryWriter(std::strtoul(argv[2], nullptr, 10));
    if (mode == "registry-check") return RegistryCheck();
    if (mode == "registry-set" && argc > 2)
        return SetValue(std::strtoul(argv[2], nullptr, 10)) == ERROR_SUCCESS
                   ? 0
                   : Fail("the write failed");
    if (mode == "registry-full" && argc > 2)
        return RegistryFull(std::strtoul(argv[2], nullptr, 10));
    if (mode == "document-writer" && argc > 3)
        return DocumentWriter(argv[2], std::strtoul(argv[3], nullptr, 10));
    if (mode == "document-check" && argc > 2)
        return DocumentCheck(argv[2], argc > 3 ? std::atoi(argv[3]) : 2000);
    if (mode == "document-save" && argc > 4) {
        config::ConfigDocument document;
        return MakeDocument(document, std::strtoul(argv[3], nullptr, 10), std::atoi(argv[4])) &&
                       document.Save(argv[2])
                   ? 0
                   : Fail("the save failed");
    }
    if (mode == "document-watch" && argc > 3) return DocumentWatch(argv[2], std::atoi(argv[3]));
    if (mode == "document-full" && argc > 3) return DocumentFull(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: see the head of ReliabilityTool.cpp\n");
    return 2;
}
