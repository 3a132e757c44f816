#!/usr/bin/env bash
# Prepares the main job for this user after a build:
#   1. registers the filter library with `regsvr` (its class and Browser Helper Objects
#      entry in the registry stand-in), so palisar-browser loads it into every window;
#   2. makes sure a settings document is configured (the default one is written under the
#      user's data folder and recorded when none is).
# Usage: browser/scripts/prepare-main-job.sh [BUILD_DIR]   (default: build)
# Idempotent: registering again leaves one set of entries; a recorded location is kept.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$top/$build" ;; esac

regsvr=$(find "$build/filter" -type f -name regsvr -perm -u+x 2>/dev/null | head -n 1)
library=$(find "$build/filter" -name 'libpalisar.so' 2>/dev/null | head -n 1)
if [ -z "$regsvr" ] || [ -z "$library" ]; then
    echo "prepare-main-job: regsvr or libpalisar.so missing under $build/filter; build first" >&2
    exit 1
fi
"$regsvr" "$library"
"$build/browser/palisar-prepare-settings"
