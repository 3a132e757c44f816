#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build, all tests;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer, all tests but the browser end-to-end ones;
#   3. ThreadSanitizer, the concurrency tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)

"$top/scripts/build.sh" build -DPALISAR_WERROR=ON
(cd "$top/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

"$top/scripts/build.sh" build-asan -DPALISAR_SANITIZE=address -DPALISAR_BUILD_BENCH=OFF
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$top/tests/lsan.supp" \
    ctest --output-on-failure -j "$jobs" --timeout 600 -LE e2e)

"$top/scripts/build.sh" build-tsan -DPALISAR_SANITIZE=thread -DPALISAR_BUILD_BENCH=OFF -DPALISAR_BUILD_GUI=OFF
(cd "$top/build-tsan" && TSAN_OPTIONS=halt_on_error=1 \
    ctest --output-on-failure -j "$jobs" --timeout 600 -L concurrency)
