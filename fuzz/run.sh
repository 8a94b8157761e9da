#!/usr/bin/env bash
# Builds and runs the fuzz harnesses of a configured fuzz build folder.
#   fuzz/run.sh <build folder> <seconds per harness> <harnesses at once> [harness...]
# Each harness is built on its own (FUZZ_JOBS compile jobs, default 6): one
# that does not compile is reported as such and the others still build and
# run; its compiler output is in <build>/logs/build-<name>.log.
# Each harness starts from its seeds (written by the harness itself), its
# regression corpus fuzz/corpus/<name> and what earlier runs found
# (<build>/fuzz-work/<name>). Crashes, hangs and out-of-memory inputs land in
# <build>/artifacts/<name>/; the executions of each run are summed up in
# <build>/summary.txt. With FUZZ_KEEP_GOING=1 a harness runs its whole time
# in libFuzzer's fork mode, keeping every crash, hang and out-of-memory input
# and going on (one child process per harness).
set -uo pipefail

BUILD=${1:?build folder}
SECONDS_EACH=${2:-180}
PARALLEL=${3:-1}
shift 3 || true
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$BUILD/bin"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$ROOT"/fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); names+=("${n#fuzz_}"); done
fi

JOBS=${FUZZ_JOBS:-6}
mkdir -p "$BUILD/logs"
: >"$BUILD/summary.txt"
built=()
for name in "${names[@]}"; do
  log="$BUILD/logs/build-$name.log"
  if cmake --build "$BUILD" -j "$JOBS" --target "fuzz_$name" >"$log" 2>&1; then
    built+=("$name")
  else
    echo "$name: build failed (log $log)" | tee -a "$BUILD/summary.txt"
  fi
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {
  local name=$1
  local exe="$BIN/fuzz_$name"
  local seeds="$BUILD/seeds/$name" work="$BUILD/fuzz-work/$name" art="$BUILD/artifacts/$name"
  local log="$BUILD/logs/$name.log"
  mkdir -p "$seeds" "$work" "$art" "$BUILD/logs" "$ROOT/fuzz/corpus/$name"
  VZ_FUZZ_WRITE_SEEDS="$seeds" "$exe" >/dev/null 2>&1
  local going=()
  if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
    going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  "$exe" "${going[@]}" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$art/" \
    "$work" "$seeds" "$ROOT/fuzz/corpus/$name" >"$log" 2>&1
  local rc=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ -z "$execs" ]; then # fork mode: the parent's last status line
    execs=$(grep -o '^#[0-9]*: ' "$log" | tail -1 | tr -dc '0-9')
  fi
  echo "$name: exit $rc, ${execs:-?} executions, $(ls "$art" | wc -l) artifacts (log $log)"
}

running=0
for name in "${built[@]}"; do
  run_one "$name" >>"$BUILD/summary.txt" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then wait -n; running=$((running - 1)); fi
done
wait
sort "$BUILD/summary.txt"
! grep -qv 'exit 0,' "$BUILD/summary.txt"
