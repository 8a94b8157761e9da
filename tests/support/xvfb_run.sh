#!/bin/sh
# xvfb_run.sh <screen WxHxD> <program> [args...]: runs a test program on an
# X server and a D-Bus session bus of its own and passes its exit status
# through.
#
# The server picks a free display number itself (-displayfd) and says which
# once it accepts clients. xvfb-run -a picks the number by looking for lock
# files first: test programs started at the same moment took the same number,
# and one of them then met a server it had no authority for ("unable to open
# display"), 3 starts in 40 at once.
set -u
screen=$1
shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/vz-xvfb.XXXXXX") || exit 1
auth=$dir/Xauthority
cookie=$(mcookie)
# The server reads every cookie in its file whatever display it names; the
# client's entry is added for the display the server chose.
touch "$auth"
: >"$dir/display"
: >"$dir/bus"
XAUTHORITY=$auth xauth -q add :0 . "$cookie" 2>/dev/null

server=
bus=
cleanup() {
    for pid in $bus $server; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# -noreset: when its last client leaves, a server resets, and a client that
# connects meanwhile is refused ("unable to open display"). Short clients
# (the window-manager probe in run_with_wm.sh) come and go while openbox and
# the test program connect: 22 of 2,000 such connections were refused.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$auth" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
server=$!

# The number and its newline are written when the server is ready; 30 s at most.
tries=600
while [ "$(wc -l <"$dir/display")" -lt 1 ]; do
    if ! kill -0 "$server" 2>/dev/null || [ $tries -le 0 ]; then
        echo "xvfb_run.sh: Xvfb did not start; it said:" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    tries=$((tries - 1))
    sleep 0.05
done
display=:$(head -n 1 "$dir/display")
XAUTHORITY=$auth xauth -q add "$display" . "$cookie" 2>/dev/null

# Without a session bus of its own, the first program to ask for one (Qt's
# accessibility bridge, at a window's first show) has libdbus launch one for
# the display; the test program and the program it starts raced for it, and
# the loser waited for the bus's answer for ever. The bus's own complaints
# (it cannot raise its file limit in a container) go to its log.
dbus-daemon --session --nofork --print-address=4 4>"$dir/bus" >"$dir/bus.log" 2>&1 &
bus=$!
tries=600
while [ "$(wc -l <"$dir/bus")" -lt 1 ]; do
    if ! kill -0 "$bus" 2>/dev/null || [ $tries -le 0 ]; then
        echo "xvfb_run.sh: dbus-daemon did not start; it said:" >&2
        cat "$dir/bus.log" >&2
        exit 1
    fi
    tries=$((tries - 1))
    sleep 0.05
done

DISPLAY=$display XAUTHORITY=$auth DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus") "$@"
status=$?
# A program that failed may have failed to reach its display: the server's
# own account of it goes with the program's.
if [ "$status" -ne 0 ]; then
    echo "xvfb_run.sh: the program ended with status $status on $display; Xvfb said:" >&2
    tail -n 20 "$dir/xvfb.log" >&2
fi
exit $status
