#!/usr/bin/env bash
# make test's last step: ctest, with clang's front-end pass (clang_syntax.py)
# beside it at the lowest priority. The tests spend most of their run waiting
# on windows, child programs and timers, so the pass takes the processor time
# they leave instead of adding its own minutes after them.
#
#   run_tests.sh <build dir> <jobs>
#
# Exits 8 when a test failed (after a digest of the failures), otherwise with
# the pass's status.
set -uo pipefail
build=$(cd "$1" && pwd)
jobs=$2
root=$(cd "$(dirname "$0")/.." && pwd)
log=$build/clang_syntax.log

nice -n 19 python3 "$root/scripts/clang_syntax.py" "$build/compile_commands.json" "$root" --jobs "$jobs" >"$log" 2>&1 &
syntax_pid=$!

(cd "$build" && ctest --output-on-failure -j "$jobs")
tests=$?
if [ "$tests" -ne 0 ]; then
    python3 "$root/scripts/ctest_digest.py" "$build" 4
fi

wait "$syntax_pid"
syntax=$?
cat "$log"
if [ "$tests" -ne 0 ]; then
    exit 8
fi
exit "$syntax"
