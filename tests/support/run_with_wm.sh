#!/bin/sh
# Runs a test program on the current X display (xvfb_run.sh's) under a window
# manager, so windows are activated and focused as on a desktop. Starts
# openbox once, waits until it manages the screen, runs the program, then
# stops openbox. An openbox that ends before it manages the screen, or while
# the program runs, is a failure reported with its own words (its log),
# never started again. When the program fails, the end of openbox's account
# of its focus decisions follows its output: a window the manager would not
# activate is otherwise a mystery on a machine nobody watches.
log=$(mktemp "${TMPDIR:-/tmp}/openbox.XXXXXX.log") || exit 1
# The first key the tests send through XTEST switches the server's keyboard
# to the XTEST device, and every client hears that as a new keyboard map.
# Openbox then drops all its key grabs and takes them again, and a key
# pressed in between (its own close key, alt+F4) goes to the focused window
# instead: the window stays open. One key sent before openbox starts makes
# that switch while no window manager listens.
xdotool key shift || { echo "run_with_wm.sh: xdotool could not send a key (display $DISPLAY)" >&2; rm -f "$log"; exit 1; }
openbox --sm-disable --debug-focus >"$log" 2>&1 &
wm=$!
report() {
  echo "run_with_wm.sh: $1 (display $DISPLAY); openbox said:" >&2
  tail -n 200 "$log" >&2
  rm -f "$log"
}
# Polls at 50 ms for up to 30 s: a busy machine can take seconds to give a
# fresh display to its window manager.
tries=0
until xdotool get_desktop >/dev/null 2>&1; do
  if ! kill -0 "$wm" 2>/dev/null; then
    wait "$wm"
    report "openbox ended (status $?) before it managed the screen"
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    report "openbox did not manage the screen within 30 s"
    exit 1
  fi
  sleep 0.05
done
"$@"
rc=$?
if ! kill -0 "$wm" 2>/dev/null; then
  wait "$wm"
  report "openbox ended (status $?) while the tests ran"
  exit 1
fi
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
if [ "$rc" -ne 0 ]; then
  echo "run_with_wm.sh: the program ended with status $rc; openbox's last focus decisions:" >&2
  grep -v '^$' "$log" | tail -n 60 >&2
fi
rm -f "$log"
exit $rc
