#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it with the given
# arguments (for example: ./run.sh -r "in.jpg,out.jpg").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" release

app="$root/build/release/app/corvella-pro"
if [ ! -x "$app" ]; then
    echo "Corvella Pro: the libraries are built, but the application itself is not built yet." >&2
    exit 1
fi
# The application needs an X display; without one it runs on a virtual display.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$app" "$@"
fi
exec "$app" "$@"
