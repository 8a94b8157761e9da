#!/usr/bin/env bash
# make test's last step: ctest, with clang's front-end pass (clang_syntax.py)
# beside it at the lowest priority. The tests spend most of their run waiting
# on windows, child programs and timers, so the pass takes the processor time
# they leave instead of adding its own minutes after them.
#
# The tests run half again as many at once as there are processors: a
# journey or a window test waits about half its time on its display, its
# child programs and its timers, so one per processor left a 2-core machine
# half idle once the clang pass had ended.
#
# Longest first: a fresh build folder gets the times of a 2-core run
# (tests/support/ctest_costs.txt, ctest's own cost file) so the long tests
# start first and no processor waits at the end on the last long one; from
# then on ctest keeps the file with the times it measures. A test missing
# from the file starts after those listed.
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
test_jobs=$((jobs + (jobs + 1) / 2))
# A journey's tree (the program under ASan, its driver, X server and window
# manager) holds up to about 1 GB; past the memory there is, the tests page
# and their waits run out. So at most one test a gigabyte of what is free,
# 2 GB kept for ctest, the clang pass and the system.
avail_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null)
if [ -n "$avail_mb" ]; then
    mem_jobs=$(((avail_mb - 2048) / 1024))
    [ "$mem_jobs" -lt 1 ] && mem_jobs=1
    [ "$test_jobs" -gt "$mem_jobs" ] && test_jobs=$mem_jobs
fi
costs=$build/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$root/tests/support/ctest_costs.txt" "$costs"
fi

nice -n 19 python3 "$root/scripts/clang_syntax.py" "$build/compile_commands.json" "$root" --jobs "$jobs" >"$log" 2>&1 &
syntax_pid=$!

(cd "$build" && ctest --output-on-failure -j "$test_jobs")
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
