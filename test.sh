#!/usr/bin/env bash
# Installs what is missing, checks the sources for guarded framework calls,
# builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test (window tests on virtual displays of their own, side by side),
# runs the suites that start threads again under ThreadSanitizer, then replays
# each fuzz target's seeds and the kept reproducers through the replay programs
# the first tree builds. The ThreadSanitizer tree is built at the lowest
# priority from the start, in what the first build's last links and the tests
# (which wait on windows) leave idle. Each step's time is printed at the end.
# Arguments go to ctest; with any, the ThreadSanitizer and fuzz steps are left
# out (a partial run does not write every seed corpus).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
processors=$(nproc 2>/dev/null || echo 2)
run_started=$(date +%s)
steps=()
# step <name> <command...>: runs the command and records how long it took.
step() {
    local name=$1 started status=0
    shift
    started=$(date +%s)
    "$@" || status=$?
    steps+=("$(printf '%-40s %5d s' "$name" $(( $(date +%s) - started )))")
    return "$status"
}
# The trees whose ctest failed. ctest prints a failing suite's whole output; the
# failed cases, their assertions and any sanitizer report are repeated at the
# end, where a run's last lines show them.
failed_trees=()
summarise_failures() {
    local log="$1/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    echo
    echo "Failures in $1 (whole output: $log):"
    grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+ \([0-9]+ ms\)' "$log" | head -n 40 || true
    grep -A 8 -E ': Failure$' "$log" | head -n 160 || true
    grep -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:|WARNING: ThreadSanitizer' "$log" | head -n 20 || true
}
print_steps() {
    local tree
    for tree in "${failed_trees[@]}"; do
        summarise_failures "$tree"
    done
    echo
    echo "Step times:"
    printf '  %s\n' "${steps[@]}"
    printf '  %-40s %5d s\n' "whole run" $(( $(date +%s) - run_started ))
}
trap print_steps EXIT

# A failed source check fails the run at the end; the tests still run, so one
# run shows everything that is wrong.
sources=0
step "source check" "$root/scripts/check-sources.sh" || sources=1
step "packages" "$root/scripts/setup.sh" packages

# The suites that run threads again under ThreadSanitizer (build/tsan): a data
# race fails the run. Left out of partial runs, like the fuzz step. With the
# headers precompiled and only the threaded suites' files compiled, its tree
# takes about half the first tree's processor time, built while the window
# tests leave processors idle, so it runs on two processors as well.
full=0
[ $# -eq 0 ] && full=1
tsan=$full

# The ThreadSanitizer tree builds beside the first tree and the tests at the
# lowest priority; its output goes to a log that is shown only if it fails.
background=
background_log="$root/build/background-builds.log"
background_builds() {
    local started status=0
    started=$(date +%s)
    nice -n 19 "$root/scripts/setup.sh" tsan || status=1
    echo "background builds took $(( $(date +%s) - started )) s"
    return "$status"
}
# stop_tree <pid>: ends a process and everything it started.
stop_tree() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        stop_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}
if [ "$tsan" -eq 1 ]; then
    mkdir -p "$root/build"
    background_builds >"$background_log" 2>&1 &
    background=$!
fi

if ! step "sanitizer build" "$root/scripts/setup.sh" test; then
    [ -n "$background" ] && stop_tree "$background"
    exit 1
fi

tests=0
cd "$root/build/test"
step "sanitizer tests (ctest)" ctest --output-on-failure --parallel "$processors" "$@" || { tests=1; failed_trees+=("$root/build/test"); }

# The seeds the tests just wrote, while the ThreadSanitizer tree finishes.
if [ "$full" -eq 1 ]; then
    step "fuzz seeds and reproducers" "$root/scripts/fuzz-check.sh" || tests=1
fi
# The tests are over, so a background build still running no longer yields to
# them: on a machine busy with other work, the lowest priority would starve it.
# Ninja, asked to stop, ends its compilers and removes what they left
# half-written; run again at normal priority it goes on from there.
# stop_ninja <pid>: asks every ninja under the process to stop.
stop_ninja() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        stop_ninja "$child"
    done
    if [ "$(ps -o comm= -p "$1" 2>/dev/null)" = ninja ]; then
        kill -TERM "$1" 2>/dev/null || true
    fi
}
finish_background() {
    if ! kill -0 "$background" 2>/dev/null; then
        wait "$background"
        return
    fi
    # Until ninja has started (the tree may still be configuring) there is
    # nothing to stop; the build ends as soon as its ninja does.
    while kill -0 "$background" 2>/dev/null; do
        stop_ninja "$background"
        sleep 1
    done
    wait "$background" 2>/dev/null || true
    local started
    started=$(date +%s)
    echo "finishing the ThreadSanitizer tree at normal priority" >>"$background_log"
    "$root/scripts/setup.sh" tsan >>"$background_log" 2>&1 || return 1
    echo "background builds finished at normal priority in $(( $(date +%s) - started )) s" >>"$background_log"
}
if [ -n "$background" ]; then
    if ! step "ThreadSanitizer build (rest)" finish_background; then
        cat "$background_log" >&2
        echo "A background build failed (log: $background_log)." >&2
        exit 1
    fi
    tail -n 1 "$background_log"
fi
if [ "$tsan" -eq 1 ]; then
    cd "$root/build/tsan"
    step "ThreadSanitizer tests (ctest)" ctest --output-on-failure --parallel "$processors" -L tsan || { tests=1; failed_trees+=("$root/build/tsan"); }
fi
if [ "$sources" -ne 0 ]; then
    echo "The source check failed (its lines are at the start of this run)." >&2
    exit 1
fi
exit "$tests"
