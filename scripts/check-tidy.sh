#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every translation unit of a built
# tree's compile database that is ours (generated moc and resource sources left out) and
# fails on any finding, printing only the units that have one.
#   scripts/check-tidy.sh [BUILD_DIR]   (default: build, after scripts/build.sh default)
# PALISAR_JOBS limits the parallel runs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$top/$build" ;; esac
tidy=clang-tidy-14
if ! command -v "$tidy" >/dev/null; then
    echo "check-tidy: $tidy not found (scripts/setup.sh installs it)" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-tidy: no compile database in $build; build the tree first" >&2
    exit 1
fi
jobs=${PALISAR_JOBS:-$(nproc)}
# Our source folders (every top-level folder but the build trees); headers elsewhere (the
# system's, Qt's, generated ones) are not ours.
folders=$(cd "$top" && find . -mindepth 1 -maxdepth 1 -type d ! -name 'build*' ! -name '.*' \
    -printf '%f\n' | sort | paste -sd '|')
ours="^$top/($folders)/"

python3 - "$build/compile_commands.json" "$ours" <<'PY' |
import json, re, sys
ours = re.compile(sys.argv[2])
files = sorted({entry["file"] for entry in json.load(open(sys.argv[1])) if ours.match(entry["file"])})
sys.stdout.write("".join(name + "\0" for name in files))
PY
    xargs -0 -r -n 1 -P "$jobs" sh -c '
        out=$("$0" -p "$1" --quiet --header-filter="$2" "$3" 2>&1) && exit 0
        printf "%s\n" "$out"
        exit 1' "$tidy" "$build" "$ours" ||
    { echo "check-tidy: findings above (fix them, or see .clang-tidy)" >&2; exit 1; }
echo "check-tidy: no findings"
