#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it with the given
# arguments (for example: ./run.sh photo.jpg). The working folder stays the
# caller's, so relative paths work; the exit status is the application's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" release
exec "$root/scripts/launch.sh" "$root/build/release/app/corvella-pro" "$@"
