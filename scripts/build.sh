#!/usr/bin/env bash
# Configures and builds one tree of CMakePresets.json.
#   scripts/build.sh [PRESET] [extra cmake options...]
# PRESET is default (build/), asan (build-asan/) or tsan (build-tsan/); the folder names
# are accepted as well. The configure output is shown: what it found or left out (the
# lock-order check without clang, for one) is worth reading. PALISAR_JOBS limits the
# parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
shift || true
case "$preset" in
    build) preset=default ;;
    build-asan) preset=asan ;;
    build-tsan) preset=tsan ;;
esac
jobs=${PALISAR_JOBS:-$(nproc)}
cd "$top"
cmake --preset "$preset" "$@"
cmake --build --preset "$preset" --parallel "$jobs"
