#!/usr/bin/env bash
# Builds the fuzz tree (the fuzz preset: clang-14, ASan + UBSan + libFuzzer) and runs the
# fuzz targets of fuzz/targets/ on their seed corpora in fuzz/corpus/<target>/.
#
#   fuzz/run.sh ci                   replay every seed, then a bounded run of each target
#                                    (PALISAR_FUZZ_RUNS executions, default 100000, or
#                                    PALISAR_FUZZ_SECONDS seconds, default 20, whichever
#                                    comes first); fails on any finding. Part of the test
#                                    command.
#   fuzz/run.sh replay [TARGET...]   replay the seeds only
#   fuzz/run.sh long SECONDS [TARGET...]
#                                    run each target for SECONDS; what it learns is kept in
#                                    build-fuzz/fuzz-corpus/<target>/ and used by the next
#                                    long run; findings go to build-fuzz/fuzz-findings/
#   fuzz/run.sh merge [TARGET...]    add to the tree's seeds the inputs of the long runs
#                                    that reach code the seeds do not (libFuzzer -merge=1)
#
# TARGET is a name such as url_crack (without fuzz_); none means all. PALISAR_JOBS limits
# the targets run at once (default: every processor). A finding is kept as
# build-fuzz/fuzz-findings/<target>/crash-... ; replay it with
# build-fuzz/fuzz/fuzz_<target> FILE.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-ci}
shift || true
seconds=20
if [ "$mode" = long ]; then
    seconds=${1:?"fuzz/run.sh long SECONDS [TARGET...]"}
    shift
fi
jobs=${PALISAR_JOBS:-$(nproc)}
build=$top/build-fuzz
findings=$build/fuzz-findings
learned=$build/fuzz-corpus

cd "$top"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$jobs" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$top"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
for t in "${targets[@]}"; do
    [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz: no target fuzz_$t" >&2; exit 2; }
done

# Runs one target; prints "target corpus-files corpus-bytes executions result".
run_one() {
    local t=$1 mode=$2 seconds=$3
    local seeds=$top/fuzz/corpus/$t log=$findings/$t/log
    mkdir -p "$findings/$t" "$learned/$t"
    local files bytes
    files=$(find "$seeds" -type f | wc -l)
    bytes=$(find "$seeds" -type f -printf '%s\n' | awk '{s+=$1} END {print s+0}')
    local common=(-artifact_prefix="$findings/$t/" -print_final_stats=1 -timeout=25
                  -rss_limit_mb=2048)
    local result=ok executions=0
    case $mode in
        replay)
            "$build/fuzz/fuzz_$t" "${common[@]}" -runs=0 "$seeds" >"$log" 2>&1 || result=FAILED ;;
        ci)
            # The seeds first (-runs=0), then fresh inputs in a scratch corpus: the tree's
            # seeds are never written to.
            local work
            work=$(mktemp -d)
            if ! "$build/fuzz/fuzz_$t" "${common[@]}" -runs=0 "$seeds" >"$log" 2>&1; then
                result=FAILED
            elif ! "$build/fuzz/fuzz_$t" "${common[@]}" -runs="${PALISAR_FUZZ_RUNS:-100000}" \
                -max_total_time="${PALISAR_FUZZ_SECONDS:-$seconds}" "$work" "$seeds" \
                >>"$log" 2>&1; then
                result=FAILED
            fi
            rm -rf "$work" ;;
        long)
            "$build/fuzz/fuzz_$t" "${common[@]}" -max_total_time="$seconds" "$learned/$t" \
                "$seeds" >"$log" 2>&1 || result=FAILED ;;
        merge)
            "$build/fuzz/fuzz_$t" "${common[@]}" -merge=1 "$seeds" "$learned/$t" >"$log" 2>&1 ||
                result=FAILED ;;
    esac
    executions=$(grep -a 'stat::number_of_executed_units' "$log" | awk '{s+=$2} END {print s+0}')
    echo "$t $files $bytes $executions $result"
}
export -f run_one
export top build findings learned

summary=$(printf '%s\n' "${targets[@]}" |
    xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$mode" "$seconds")
echo "fuzz $mode:"
printf '  %-18s %7s %8s %11s  %s\n' target seeds bytes executions result
failed=0
while read -r t files bytes executions result; do
    printf '  %-18s %7s %8s %11s  %s\n' "$t" "$files" "$bytes" "$executions" "$result"
    if [ "$result" != ok ]; then
        failed=1
        echo "  --- $findings/$t/log:" >&2
        grep -a -E 'fuzz check failed|ERROR: |SUMMARY|^ +#[0-9]+ ' "$findings/$t/log" | head -30 >&2 || true
    fi
done <<<"$(sort <<<"$summary")"
exit "$failed"
