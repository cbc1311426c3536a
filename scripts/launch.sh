#!/usr/bin/env bash
# Starts an already built corvella-pro the way ./run.sh does:
#   scripts/launch.sh <executable> [arguments...]
# The arguments reach the program unchanged, the working folder stays the
# caller's (so relative paths work) and the exit status is the program's.
# Without an X display a window start runs on a virtual one of its own; a
# batch run (-r) needs no display and runs as it is.
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 <executable> [arguments...]" >&2
    exit 2
fi
app=$1
shift
batch=0
case "${1:-}" in -r*) batch=1 ;; esac
if [ -z "${DISPLAY:-}" ] && [ "$batch" -eq 0 ]; then
    # xvfb-run -a picks the first free display from its start number without a
    # lock, so runs started together could share one server and lose it when the
    # other ends; a start number from our pid keeps them apart.
    start=$(( 100 + ($$ * 7) % 20000 ))
    exec xvfb-run -a -n "$start" -s "-screen 0 1600x1200x24 -nolisten tcp" "$app" "$@"
fi
exec "$app" "$@"
