#!/usr/bin/env bash
# Runs one GUI test binary on a virtual X display of its own with a window
# manager, so windows get the decorations and focus handling of a real desktop.
# Several suites run side by side, each with its own display.
set -u

# Generous: a machine busy with builds and other suites can take long to start
# a server or a window manager, and a test must not start before either is up.
readonly startDeadlineSeconds=60

work=$(mktemp -d "${TMPDIR:-/tmp}/corvella-gui-test.XXXXXX") || exit 1
xvfb_pid=
wm_pid=
cleanUp()
{
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail()
{
    echo "run-gui-test.sh: $*" >&2
    exit 1
}

# Each suite's server claims a display number from 100 up: Xvfb ends at once
# when another server listens on it, and then the next number is tried; it
# writes the number once it accepts connections, so no test connects too early.
# The low numbers stay free: the framework opens ":0" when DISPLAY is unset, and
# a suite's server there would be taken by the tests and programs that run
# without a display (and would end under them).
readonly firstDisplay=100 displaysTried=400
display=
# This Xvfb takes no lock file, and two servers started on one number at the
# same moment can both come up (one of them then vanishes under its clients).
# One suite at a time claims a number, until its server accepts connections:
# a later server on that number then finds it taken and ends at once. The
# server does not inherit the lock, which would hold it for the server's life.
# The deadline counts from the lock: suites that start together wait their turn
# (each claim has a deadline of its own), and a number whose socket is there is
# skipped, since every server that came up under the lock made its socket
# before it offered the number: trying each taken number would cost the last of
# twenty suites started together twenty server starts.
exec 9>/tmp/.corvella-gui-displays.lock
flock 9
started=$(date +%s)
for number in $(seq "$firstDisplay" $((firstDisplay + displaysTried - 1))); do
    [ -e "/tmp/.X11-unix/X$number" ] && continue
    : >"$work/display"
    Xvfb ":$number" -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 9>&- >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    while :; do
        read -r display <"$work/display"
        [ -n "$display" ] && break 2
        kill -0 "$xvfb_pid" 2>/dev/null || break
        [ $(( $(date +%s) - started )) -lt "$startDeadlineSeconds" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb offered no display within ${startDeadlineSeconds} s"; }
        sleep 0.1
    done
    # That number was taken (or the server could not start on it): the next one.
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
exec 9>&-
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; fail "no free display between :$firstDisplay and :$((firstDisplay + displaysTried - 1))"; }
export DISPLAY=":$display"
unset XAUTHORITY

# The window manager announces itself on the root window once it manages the
# display; windows mapped before that are placed and sized by nobody.
wmRunning()
{
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}
# Openbox has been seen, rarely, to fail to open a display its server had just
# offered; it is started again then, up to three times.
if command -v openbox >/dev/null 2>&1; then
    for attempt in 1 2 3; do
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        wm_pid=$!
        for _ in $(seq $((startDeadlineSeconds * 10))); do
            wmRunning && break 2
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$wm_pid" 2>/dev/null && { cat "$work/openbox.log" >&2; fail "openbox did not manage $DISPLAY within ${startDeadlineSeconds} s"; }
        wait "$wm_pid" 2>/dev/null
        wm_pid=
        echo "run-gui-test.sh: openbox ended before it managed $DISPLAY (attempt $attempt):" >&2
        cat "$work/openbox.log" >&2
    done
    wmRunning || fail "openbox did not manage $DISPLAY in three starts"
fi

"$@"
exit $?
