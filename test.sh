#!/usr/bin/env bash
# Installs what is missing, checks the sources for guarded framework calls,
# builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test (window tests on a virtual display), runs the suites that start
# threads again under ThreadSanitizer, then builds the fuzz targets and runs
# each over its seeds and the kept reproducers for a few seconds.
# Arguments go to ctest; with any, the ThreadSanitizer and fuzz steps are left
# out (a partial run does not write every seed corpus).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A failed source check fails the run at the end; the tests still run, so one
# run shows everything that is wrong.
sources=0
"$root/scripts/check-sources.sh" || sources=1
"$root/scripts/setup.sh" test
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"
# The suites that run threads again under ThreadSanitizer (build/tsan): a data
# race fails the run. Left out of partial runs, like the fuzz step, and on
# machines with fewer than four processors, where its second build of the tree
# would not fit a CI run's time limit.
processors=$(nproc 2>/dev/null || echo 2)
if [ $# -eq 0 ] && [ "$processors" -ge 4 ]; then
    "$root/scripts/setup.sh" tsan
    (cd "$root/build/tsan" && ctest --output-on-failure --parallel "$processors" -L tsan)
elif [ $# -eq 0 ]; then
    echo "The ThreadSanitizer step is left out on $processors processors (scripts/setup.sh tsan runs it by hand)." >&2
fi
if [ $# -eq 0 ]; then
    "$root/scripts/fuzz-check.sh"
fi
if [ "$sources" -ne 0 ]; then
    echo "The source check failed (its lines are at the start of this run)." >&2
    exit 1
fi
