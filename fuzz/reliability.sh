#!/usr/bin/env bash
# The reliability loops, on the fuzz tree's build of the real code:
#   1. kill -9 at a random moment while the registry is written, ROUNDS times: the hive is
#      always whole and holds one complete version of the value;
#   2. the same while the settings document is saved; then two savers of the document at
#      once while it is loaded again and again: every load is one whole version;
#   3. disk full (a small tmpfs when one can be mounted, else the file size limit): a write
#      of the registry and a save of the document fail with their cause and the old file
#      stays as it was, DISKFULL times each.
#   fuzz/reliability.sh [ROUNDS] [DISKFULL]      (defaults 600 and 50)
# Prints the counts; exit status 1 when any check failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-600}
diskfull=${2:-50}
tool=$top/build-fuzz/fuzz/palisar_reliability_tool
if [ ! -x "$tool" ] || [ "${PALISAR_FUZZ_REBUILD:-1}" = 1 ]; then
    (cd "$top" && cmake --preset fuzz >/dev/null &&
        cmake --build --preset fuzz --target palisar_reliability_tool >/dev/null)
fi

scratch=$(mktemp -d /tmp/palisar-reliability-XXXXXX)
mounted=""
cleanup() {
    if [ -n "$mounted" ]; then umount "$mounted" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/config" "$scratch/machine" "$scratch/runtime" "$scratch/doc"
chmod 700 "$scratch" "$scratch/runtime"
export XDG_CONFIG_HOME=$scratch/config XDG_CONFIG_DIRS=$scratch/machine \
    XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch
# A killed process leaks by definition: no leak report.
export ASAN_OPTIONS=detect_leaks=0
failures=0

# Kills the writer after a random pause of 10 to 300 ms, then checks what it left: a whole
# file holding one complete version, never an older one than before the round. Each round
# goes on from the last version found, so the count is the number of writes made.
kill_loop() {
    local what=$1 check=$2
    shift 2
    local last=0 broken=0
    for ((i = 0; i < rounds; i++)); do
        "$tool" "$@" $((last + 1)) >/dev/null 2>&1 &
        local pid=$!
        sleep "0.$(printf '%03d' $((RANDOM % 290 + 10)))"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        local seen
        if seen=$($check 2>&1) && [ "$seen" -ge "$last" ]; then
            last=$seen
        else
            broken=$((broken + 1))
            echo "  round $i: $seen (before: $last)" >&2
        fi
    done
    echo "$what: $rounds kills, $last complete versions written, $broken broken or older files"
    failures=$((failures + broken))
}

kill_loop "registry writes" "$tool registry-check" registry-writer
document=$scratch/doc/Palisar.xml
kill_loop "document saves" "$tool document-check $document" document-writer "$document"
# Two savers at once: every load in between is one whole version.
"$tool" document-writer "$document" 1000000 >/dev/null 2>&1 &
first=$!
"$tool" document-writer "$document" 2000000 >/dev/null 2>&1 &
second=$!
read -r loads broken < <("$tool" document-watch "$document" 10 || true)
kill -9 "$first" "$second" 2>/dev/null || true
wait "$first" "$second" 2>/dev/null || true
echo "two savers at once: $loads loads in 10 s, $broken not one whole version"
failures=$((failures + broken))
left=$(find "$scratch/doc" -mindepth 1 ! -name Palisar.xml | wc -l)
bytes=$(find "$scratch/doc" -mindepth 1 ! -name Palisar.xml -printf '%s\n' | awk '{s+=$1} END {print s+0}')
echo "document saves: $left files left beside the document ($bytes bytes)"

# Disk full: a 1 MiB tmpfs when it can be mounted (not with PALISAR_RELIABILITY_NO_MOUNT=1),
# else a file size limit of 1 MiB.
full=$scratch/full
mkdir -p "$full"
if [ -z "${PALISAR_RELIABILITY_NO_MOUNT:-}" ] && mount -t tmpfs -o size=1m tmpfs "$full" 2>/dev/null; then
    mounted=$full
    how="a 1 MiB tmpfs"
    limit=()
else
    how="a 1 MiB file size limit"
    limit=(bash -c 'ulimit -f 1024 && exec "$0" "$@"')
fi
mkdir -p "$full/config"
ok=0
for ((i = 0; i < diskfull; i++)); do
    rm -rf "$full/config/palisar" "$full"/*.xml "$full"/.*.tmp 2>/dev/null || true
    # A version that fits, then a write that cannot.
    if XDG_CONFIG_HOME=$full/config "$tool" registry-set "$i" 2>"$scratch/why" &&
        XDG_CONFIG_HOME=$full/config "${limit[@]}" "$tool" registry-full $((2 * 1024 * 1024 + i * 4096)) \
            >/dev/null 2>>"$scratch/why" &&
        "$tool" document-save "$full/doc.xml" "$i" 100 2>>"$scratch/why" &&
        "${limit[@]}" "$tool" document-full "$full/doc.xml" $((100000 + i * 100)) 2>>"$scratch/why" &&
        "$tool" document-check "$full/doc.xml" 100 >/dev/null 2>>"$scratch/why"; then
        ok=$((ok + 1))
    else
        echo "  disk full round $i: $(cat "$scratch/why")" >&2
        failures=$((failures + 1))
    fi
done
echo "disk full ($how): $ok of $diskfull rounds failed cleanly with the old files kept"

[ "$failures" -eq 0 ]
