#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it with the given
# arguments (for example: ./run.sh photo.jpg). The working folder stays the
# caller's, so relative paths work; the exit status is the application's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" release

app="$root/build/release/app/corvella-pro"
# The application needs an X display; without one it runs on a virtual display.
if [ -z "${DISPLAY:-}" ]; then
    # xvfb-run -a picks the first free display from its start number without a
    # lock, so runs started together could share one server and lose it when the
    # other ends; a start number from our pid keeps them apart.
    start=$(( 100 + ($$ * 7) % 20000 ))
    exec xvfb-run -a -n "$start" -s "-screen 0 1600x1200x24 -nolisten tcp" "$app" "$@"
fi
exec "$app" "$@"
