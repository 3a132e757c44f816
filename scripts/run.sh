#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: registers the filter with the
# browser, makes sure a settings document is configured, and opens the browser.
#   scripts/run.sh [URL]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" default
"$top/browser/scripts/prepare-main-job.sh" build
"$top/build/config/palisar-configcheck"

browser=("$top/build/browser/palisar-browser" "$@")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "${browser[@]}"
fi
echo "No display found: running the browser on a virtual X display (xvfb-run)."
exec xvfb-run -a "${browser[@]}"
