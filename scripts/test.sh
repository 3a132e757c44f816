#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build, all tests (the format check among them, and the Debian package's
#      check, which builds the package from the release tree), then clang-tidy over its
#      compile database;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer, all tests but the browser end-to-end ones;
#   3. ThreadSanitizer, the concurrency tests;
#   4. the fuzz targets (clang-14): every seed replayed, then a short bounded run of each.
# The trees and their test settings are the presets of CMakePresets.json. PALISAR_JOBS
# limits the parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
export PALISAR_JOBS=${PALISAR_JOBS:-$(nproc)}
cd "$top"

scripts/build.sh default
ctest --preset default -j "$PALISAR_JOBS"
scripts/check-tidy.sh build

scripts/build.sh asan
ctest --preset asan -j "$PALISAR_JOBS"

scripts/build.sh tsan
ctest --preset tsan -j "$PALISAR_JOBS"

fuzz/run.sh ci
