#!/usr/bin/env bash
# Installs what is missing, builds what the main job runs, and runs it: registers the filter
# with the browser, makes sure a settings document is configured, and opens the browser.
#   scripts/run.sh [URL]
# The build is the release tree (build-release/: optimised, hardened as the package is,
# warnings not fatal), and only the programs the main job runs: the filter, regsvr, the
# settings tools and the browser; its output goes to build-release/main-job-build.log. The
# test command keeps the strict tree (build/). PALISAR_JOBS limits the parallel jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build-release"
mkdir -p "$build"
log="$build/main-job-build.log"
echo "Building the main job's programs in $build (log: $log)..."
if ! "$top/scripts/build.sh" main-job > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "run: the build failed; the whole log is $log" >&2
    exit 1
fi
"$top/browser/scripts/prepare-main-job.sh" "$build"
"$build/config/palisar-configcheck"
# Which filter the browser will load: on a machine where the package registered it for every
# user, the machine's registration comes first.
"$build/browser/palisar-browser" --list-helpers || true

browser=("$build/browser/palisar-browser" "$@")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "${browser[@]}"
fi
# The browser, the virtual display and the engine's processes in a process group of their
# own, so that one signal ends them all (xvfb-run, killed itself, would leave them behind).
setsid xvfb-run -a "${browser[@]}" &
job=$!
trap 'kill -TERM -- "-$job" 2>/dev/null || true' INT TERM HUP
cat <<EOF
No display found: the browser runs on a virtual X display (xvfb-run), where nothing is
shown. The main job ends when the browser's window closes; to stop it before, press Ctrl+C
or run: kill $$
EOF
status=0
wait "$job" || status=$?
# A signal interrupts the wait; the group is ending then, and is waited for once more.
while kill -0 "$job" 2>/dev/null; do wait "$job" || status=$?; done
exit "$status"
