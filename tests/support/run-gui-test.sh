#!/usr/bin/env bash
# Runs one GUI test binary on a virtual X display with a window manager, so
# windows get the decorations and focus handling of a real desktop.
set -u
if [ "${CORVELLA_INSIDE_XVFB:-}" != 1 ]; then
    # xvfb-run -a picks the first free display from its start number without a
    # lock, so runs started together can share one server and lose it when the
    # other finishes; a start number from our pid keeps parallel runs apart.
    start=$(( 100 + ($$ * 7) % 20000 ))
    CORVELLA_INSIDE_XVFB=1 exec xvfb-run -a -n "$start" -s "-screen 0 1600x1200x24 -nolisten tcp" "$0" "$@"
fi
wm_pid=
if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    sleep 0.3
fi
# Debug builds of the framework print a line each time a relative-bounds term
# names "parent" or a sibling that is not there yet, while it registers the
# term's dependencies; the bounds still resolve (the tests check them).
# Thousands of these lines would push a crash's stack trace out of the
# shortened log a CI run keeps, so only they are dropped from the error output.
exec 3>&1
"$@" 2>&1 1>&3 3>&- | grep --line-buffered -v -E -x 'Expression::EvaluationError: Unknown symbol: [A-Za-z_][A-Za-z0-9_.]*' >&2 3>&-
status=${PIPESTATUS[0]}
exec 3>&-
[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
exit $status
