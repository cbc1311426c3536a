#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (window tests on a virtual display).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" test
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"
