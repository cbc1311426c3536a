#!/usr/bin/env bash
# Runs every fuzz target over its seed corpus, which the test run writes into
# build/test/fuzz-seeds/<Name>, and over every kept reproducer in
# tests/data/fuzz-regressions/. A target that is missing, has no seeds, fails on
# an input (crash, broken property, sanitizer report, leak) or takes too long on
# one fails here.
#   scripts/fuzz-check.sh         replays them through the sanitizer test tree's
#                                 replay programs (build/test/fuzz; after ./test.sh)
#   scripts/fuzz-check.sh fuzz    builds the libFuzzer tree (build/fuzz, clang) and
#                                 fuzzes each target for a few seconds after its corpus
# CORVELLA_FUZZ_SECONDS (default 5) is each target's fuzzing time after its
# corpus; CORVELLA_FUZZ_JOBS (default: the processor count) how many run at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-replay}
case "$mode" in
    replay) tree="$root/build/test" ;;
    fuzz) tree="$root/build/fuzz" ;;
    *) echo "usage: $0 [fuzz]" >&2; exit 2 ;;
esac
seconds=${CORVELLA_FUZZ_SECONDS:-5}
jobs=${CORVELLA_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
seeds="$root/build/test/fuzz-seeds"
regressions="$root/tests/data/fuzz-regressions"
started=$(date +%s)

if [ "$mode" = fuzz ]; then
    "$root/scripts/setup.sh" fuzz
elif [ ! -f "$tree/build.ninja" ]; then
    echo "fuzz: no test tree in $tree (./test.sh builds it and writes the seeds)" >&2
    exit 1
else
    ninja -C "$tree" corvella_fuzz_targets >"$tree/fuzz-build.log" 2>&1 || {
        cat "$tree/fuzz-build.log" >&2
        exit 1
    }
fi

mapfile -t targets < <(find "$tree/fuzz" -maxdepth 1 -type f -name '*Fuzz' -perm -u+x -printf '%f\n' | sort)
expected=$(find "$root/fuzz" -maxdepth 1 -name '*Fuzz.cpp' | wc -l)
if [ "${#targets[@]}" -ne "$expected" ]; then
    echo "fuzz: ${#targets[@]} targets built in $tree/fuzz, $expected in fuzz/" >&2
    exit 1
fi

logs="$tree/fuzz-logs"
rm -rf "$logs" "$tree/fuzz-runs"
mkdir -p "$logs" "$tree/fuzz-runs" "$tree/fuzz-artifacts"

# Every reader keeps to a second of processor time and 300 MB beside the
# picture in the shipped program. The sanitizer build runs about three times
# slower and a loaded 2-core machine halves that again, so a valid input still
# finishes within the per-input limit while a unit whose cost runs away (time
# squared, an inflation bomb) is reported as a finding; the memory limit is one
# picture at the cap (1 GiB) with room for the sanitizer's own.
per_input_seconds=10
rss_limit_mb=2048
# The replay programs hold the same limits through the sanitizer: one
# allocation or the whole process past it is reported. The seeds and kept
# reproducers carry valid PNG checksums, so they reach the same code as in the
# fuzz tree (which ignores the checksums).
if [ "$mode" = replay ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:allocator_may_return_null=0:max_allocation_size_mb=$rss_limit_mb:hard_rss_limit_mb=$rss_limit_mb"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
fi

# One target. Replaying: the seeds and the reproducers, each once. Fuzzing: a
# fresh output corpus first (new inputs go there, not into the seeds), then the
# seeds and the reproducers; -max_total_time bounds the fuzzing. -timeout bounds
# one input; the outer timeout a start that never gets going.
run_target() {
    local name=$1 root=$2 tree=$3 mode=$4 seconds=$5 seeds=$6 regressions=$7 per_input_seconds=$8 rss_limit_mb=$9
    local log="$tree/fuzz-logs/$name.log" work="$tree/fuzz-runs/$name"
    if [ ! -d "$seeds/$name" ] || [ -z "$(ls -A "$seeds/$name")" ]; then
        echo "fuzz: $name has no seed corpus in $seeds/$name (the tests write it)" >"$log"
        echo "FAIL $name: no seeds"
        return 1
    fi
    local corpora=("$seeds/$name") options=(-timeout="$per_input_seconds")
    [ -d "$regressions" ] && corpora+=("$regressions")
    if [ "$mode" = fuzz ]; then
        mkdir -p "$work"
        corpora=("$work" "${corpora[@]}")
        options+=(-max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" -print_final_stats=1
                  -artifact_prefix="$tree/fuzz-artifacts/$name-")
    fi
    if timeout --kill-after=10 $((seconds * 3 + 300)) "$tree/fuzz/$name" "${options[@]}" "${corpora[@]}" >"$log" 2>&1; then
        if [ "$mode" = fuzz ]; then
            local runs rate
            runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
            rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
            echo "ok   $name: $runs inputs, $rate per second"
        else
            echo "ok   $name: $(grep -c '^Running: ' "$log") inputs"
        fi
    else
        echo "FAIL $name (log: ${log#"$root"/})"
        return 1
    fi
}
export -f run_target

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} "$root" "$tree" "$mode" "$seconds" "$seeds" "$regressions" "$per_input_seconds" "$rss_limit_mb" || status=1
if [ "$status" -ne 0 ]; then
    for f in "$logs"/*.log; do
        if grep -qE '^(==[0-9]+== ?ERROR|==replay== ERROR|SUMMARY|.*deadly signal|.*timeout after|.*runtime error:|fuzz: )' "$f"; then
            echo "--- $(basename "$f" .log):" >&2
            grep -E -A12 '^(==[0-9]+== ?ERROR|==replay== ERROR|.*deadly signal|.*timeout after|.*runtime error:|fuzz: )' "$f" | head -40 >&2
        else
            # A trap or a signal no sanitizer reports: the last input started is the one.
            grep -q '^Running: ' "$f" && ! tail -n 1 "$f" | grep -q '^replayed ' &&
                { echo "--- $(basename "$f" .log): ended on"; grep '^Running: ' "$f" | tail -n 1; } >&2
        fi
    done
    if [ "$mode" = fuzz ]; then
        echo "fuzz: a target failed; reproducers are in build/fuzz/fuzz-artifacts/" >&2
    else
        echo "fuzz: a target failed on an input of its seeds or of tests/data/fuzz-regressions (named in its log)" >&2
    fi
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean in $(( $(date +%s) - started )) s"
