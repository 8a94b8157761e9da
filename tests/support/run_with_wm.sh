#!/bin/sh
# Runs a test program on the current X display (xvfb-run's) under a window
# manager, so windows are activated and focused as on a desktop. Waits until
# openbox manages the screen, runs the program, then stops openbox.
# On a busy machine openbox can take seconds to manage a fresh display, or
# end at once when the display was not ready yet: it is started again then,
# and waited for up to a minute.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
starts=1
until xdotool get_desktop >/dev/null 2>&1; do
  tries=$((tries + 1))
  if ! kill -0 "$wm" 2>/dev/null && [ "$starts" -lt 5 ]; then
    starts=$((starts + 1))
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
  fi
  if [ "$tries" -gt 1200 ]; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
