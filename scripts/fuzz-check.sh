#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer; build/fuzz) and runs each one over
# its seed corpus, which the test run writes into build/test/fuzz-seeds/<Name>,
# and over every kept reproducer in tests/data/fuzz-regressions/, then fuzzes it
# for a few more seconds. A target that no longer builds, has no seeds, fails on
# an input (crash, broken property, leak) or takes too long on one fails here.
#   scripts/fuzz-check.sh            (after ./test.sh has written the seeds)
# CORVELLA_FUZZ_SECONDS (default 5) is each target's fuzzing time after its
# corpus; CORVELLA_FUZZ_JOBS (default: the processor count) how many run at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${CORVELLA_FUZZ_SECONDS:-5}
jobs=${CORVELLA_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
seeds="$root/build/test/fuzz-seeds"
regressions="$root/tests/data/fuzz-regressions"
started=$(date +%s)

"$root/scripts/setup.sh" fuzz

mapfile -t targets < <(find "$root/build/fuzz/fuzz" -maxdepth 1 -type f -name '*Fuzz' -perm -u+x -printf '%f\n' | sort)
expected=$(find "$root/fuzz" -maxdepth 1 -name '*Fuzz.cpp' | wc -l)
if [ "${#targets[@]}" -ne "$expected" ]; then
    echo "fuzz: ${#targets[@]} targets built, $expected in fuzz/" >&2
    exit 1
fi

logs="$root/build/fuzz/logs"
rm -rf "$logs" "$root/build/fuzz/runs"
mkdir -p "$logs" "$root/build/fuzz/runs" "$root/build/fuzz/artifacts"

# Every reader keeps to a second of processor time and 300 MB beside the
# picture in the shipped program. The sanitizer build runs about three times
# slower and a loaded 2-core machine halves that again, so a valid input still
# finishes within the per-input limit while a unit whose cost runs away (time
# squared, an inflation bomb) is reported as a finding; the memory limit is one
# picture at the cap (1 GiB) with room for the sanitizer's own.
per_input_seconds=10
rss_limit_mb=2048

# One target: a fresh output corpus first (new inputs go there, not into the
# seeds), then the seeds and the reproducers. -timeout bounds one input;
# -max_total_time the fuzzing; the outer timeout a start that never gets going.
run_target() {
    local name=$1 root=$2 seconds=$3 seeds=$4 regressions=$5 per_input_seconds=$6 rss_limit_mb=$7
    local log="$root/build/fuzz/logs/$name.log" work="$root/build/fuzz/runs/$name"
    if [ ! -d "$seeds/$name" ] || [ -z "$(ls -A "$seeds/$name")" ]; then
        echo "fuzz: $name has no seed corpus in $seeds/$name (the tests write it)" >"$log"
        echo "FAIL $name: no seeds"
        return 1
    fi
    mkdir -p "$work"
    local corpora=("$work" "$seeds/$name")
    [ -d "$regressions" ] && corpora+=("$regressions")
    if timeout --kill-after=10 $((seconds * 3 + 300)) "$root/build/fuzz/fuzz/$name" \
        -max_total_time="$seconds" -timeout="$per_input_seconds" -rss_limit_mb="$rss_limit_mb" -print_final_stats=1 \
        -artifact_prefix="$root/build/fuzz/artifacts/$name-" "${corpora[@]}" >"$log" 2>&1; then
        local runs rate
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        echo "ok   $name: $runs inputs, $rate per second"
    else
        echo "FAIL $name (log: build/fuzz/logs/$name.log)"
        return 1
    fi
}
export -f run_target

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} "$root" "$seconds" "$seeds" "$regressions" "$per_input_seconds" "$rss_limit_mb" || status=1
if [ "$status" -ne 0 ]; then
    for f in "$logs"/*.log; do
        if grep -qE '^(==[0-9]+== ?ERROR|SUMMARY|.*deadly signal|.*timeout after|fuzz: )' "$f"; then
            echo "--- $(basename "$f" .log):" >&2
            grep -E -A12 '^(==[0-9]+== ?ERROR|.*deadly signal|.*timeout after|fuzz: )' "$f" | head -40 >&2
        fi
    done
    echo "fuzz: a target failed; reproducers are in build/fuzz/artifacts/" >&2
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean in $(( $(date +%s) - started )) s"
