#!/usr/bin/env bash
# Configures and builds one tree of CMakePresets.json.
#   scripts/build.sh [PRESET] [extra cmake options...]
# PRESET is default (build/), asan (build-asan/) or tsan (build-tsan/); the folder names
# are accepted as well. release and main-job build in the release tree (build-release/):
# release what the package installs, main-job only what the main job runs; that tree is
# built with the hardening flags of dpkg-buildflags, as a Debian package is, and one build
# of it runs at a time. The configure output is shown: what it found or left out (the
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
    build-release) preset=release ;;
esac
configure=$preset
[ "$preset" = main-job ] && configure=release
jobs=${PALISAR_JOBS:-$(nproc)}
cd "$top"

flags=()
if [ "$configure" = release ]; then
    # Policy's flags, every hardening feature on; no debugging information (the package
    # strips it anyway, and it would only make the build slower).
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
    cppflags=$(dpkg-buildflags --get CPPFLAGS)
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    flags=(-DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)"
           -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)"
           -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
           -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
           -DCMAKE_MODULE_LINKER_FLAGS="$ldflags")
    mkdir -p build-release
    exec 9> build-release/.build.lock
    flock 9
fi
cmake --preset "$configure" "${flags[@]}" "$@"
cmake --build --preset "$preset" --parallel "$jobs"
