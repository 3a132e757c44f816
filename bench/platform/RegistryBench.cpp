// The registry as the browser uses it: a value read again and again from an unchanged
// hive of 10,000 keys (its once-a-second offline poll), and the parse of such a hive when
// it did change. Goals: a query of the unchanged hive in at most 2 µs, a parse of 10,000
// keys in at most 10 ms.
#include "RegistryFormat.h"
#include "platform/Registry.h"
#include "platform/VariantConvert.h"
#include "testsupport/ScratchUser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int kKeys = 10000;

// 10,000 sibling keys with one value each, and the browser's own key.
std::string HiveText() {
    std::string text =
        "Palisar Registry Version 1\n\n[HKEY_CURRENT_USER]\n\n"
        "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Sites]\n";
    for (int i = 0; i < kKeys; ++i) {
        text += "\n[HKEY_CURRENT_USER\\Software\\Sites\\site" + std::to_string(i) +
                ".example.com]\n\"checked\"=dword:00000001\n";
    }
    text +=
        "\n[HKEY_CURRENT_USER\\Software\\Microsoft]\n"
        "\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows]\n"
        "\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
        "\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
        "Settings]\n\"GlobalUserOffline\"=dword:00000000\n";
    return text;
}

// A scratch registry folder for the run, removed at the end.
class ScratchHive {
public:
    ScratchHive() {
        std::filesystem::create_directories(platform::RegistryFolder());
        std::ofstream(platform::RegistryFolder() + "/HKEY_CURRENT_USER.reg") << HiveText();
    }

private:
    testsupport::ScratchUser user_{"palisar-registry-bench"};
};

void BM_RegQueryValueUnchangedHive(benchmark::State& state) {
    ScratchHive scratch;
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                      KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        state.SkipWithError("no key");
        return;
    }
    // A file changed moments ago is compared on every read; the poll meets a settled one.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto _ : state) {
        DWORD value = 0;
        DWORD size = sizeof value;
        benchmark::DoNotOptimize(RegQueryValueExA(key.get(), "GlobalUserOffline", nullptr,
                                                  reinterpret_cast<BYTE*>(&value), &size));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_RegQueryValueUnchangedHive);

void BM_ParseHive(benchmark::State& state) {
    const std::string text = HiveText();
    for (auto _ : state) {
        platform::registry::RegKey root("HKEY_CURRENT_USER");
        benchmark::DoNotOptimize(platform::registry::ParseHive(text, "HKEY_CURRENT_USER", root));
    }
    state.SetLabel(std::to_string(kKeys) + " keys");
}
BENCHMARK(BM_ParseHive)->Unit(benchmark::kMillisecond);

// A decimal point far to the left of the digits costs no more than an ordinary number.
void BM_VarI4FromStr(benchmark::State& state, const char* text) {
    for (auto _ : state) {
        std::int32_t value = 0;
        benchmark::DoNotOptimize(platform::VarI4FromStr(text, value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_CAPTURE(BM_VarI4FromStr, Ordinary, "12345");
BENCHMARK_CAPTURE(BM_VarI4FromStr, FarNegativeExponent, "1e-9999999");

}  // namespace
