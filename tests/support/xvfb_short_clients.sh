#!/bin/sh
# On the display of xvfb_run.sh, a mark set on the root window by a client
# that then leaves must still be there for the next client: the server does
# not reset when its last client leaves. A server that resets refuses the
# clients that connect while it does ("unable to open display"), and short
# clients such as run_with_wm.sh's window-manager probe come and go while
# openbox and the test program connect.
xprop -root -f VZ_MARK 8s -set VZ_MARK kept || exit 1
for round in 1 2 3 4 5 6 7 8 9 10; do
  got=$(xprop -root VZ_MARK) || { echo "round $round: the display refused a client"; exit 1; }
  case "$got" in
    *'"kept"'*) ;;
    *) echo "round $round: the mark is gone (the server reset): $got"; exit 1 ;;
  esac
done
echo "the mark stayed through 10 clients"
