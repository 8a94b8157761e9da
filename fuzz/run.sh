#!/usr/bin/env bash
# Builds and runs the fuzz harnesses of a configured fuzz build folder.
#   fuzz/run.sh <build folder> <seconds per harness> <harnesses at once> [harness...]
# Each harness is built on its own (FUZZ_JOBS compile jobs, default 6): one
# that does not compile is reported as such and the others still build and
# run; its compiler output is in <build>/logs/build-<name>.log.
# Each harness first writes its seeds (<build>/seeds/<name>, log
# <build>/logs/seeds-<name>.log; bounded by FUZZ_SEED_SECONDS, default 120),
# then fuzzes from them, its regression corpus fuzz/corpus/<name> and what
# earlier runs found (<build>/fuzz-work/<name>). Both steps run inside
# <build>/artifacts/<name>/, where crashes, hangs and out-of-memory inputs
# land. A run that has not ended FUZZ_GRACE seconds (default 120) after its
# fuzzing time is stopped and reported as hung; the others go on.
# <build>/summary.txt has one line per harness (built or not, its result,
# executions, seeds and the artifacts this run added); the status is 1 when
# any harness did not build, did not write its seeds, hung or found something.
# With FUZZ_KEEP_GOING=1 a harness runs its whole time in libFuzzer's fork
# mode, keeping every crash, hang and out-of-memory input and going on (one
# child process per harness).
set -uo pipefail

mkdir -p "${1:?build folder}"
BUILD=$(cd "$1" && pwd)
SECONDS_EACH=${2:-180}
PARALLEL=${3:-1}
shift 3 || true
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$BUILD/bin"
# The time past the fuzzing time a run may take: its starting inputs are all
# run before the clock counts, the last input may take the whole -timeout,
# and the leak check and final statistics come after.
GRACE=${FUZZ_GRACE:-120}
SEED_SECONDS=${FUZZ_SEED_SECONDS:-120}
INPUT_TIMEOUT=30

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$ROOT"/fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); names+=("${n#fuzz_}"); done
fi

JOBS=${FUZZ_JOBS:-6}
RESULTS="$BUILD/results"
rm -rf "$RESULTS"
mkdir -p "$BUILD/logs" "$RESULTS"

# Each bounded step's timeout process is noted in <results>/<name>.pid: timeout
# runs its program in a process group of its own, out of reach of the
# terminal's interrupt, so an interrupted run.sh stops them itself.
stop_all() {
  local f
  for f in "$RESULTS"/*.pid; do
    [ -e "$f" ] && kill -TERM "$(cat "$f")" 2>/dev/null
  done
  exit 130
}
trap stop_all INT TERM

built=()
for name in "${names[@]}"; do
  log="$BUILD/logs/build-$name.log"
  if cmake --build "$BUILD" -j "$JOBS" --target "fuzz_$name" >"$log" 2>&1 && [ -x "$BIN/fuzz_$name" ]; then
    built+=("$name")
  else
    echo "$name: build failed (log $log)" >"$RESULTS/$name"
  fi
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# bounded <name> <seconds> <folder> <command...>: runs the command in folder,
# stopped (TERM, then KILL 15 s later) once it has run for seconds. Its status,
# 124 or 137 when it was stopped.
bounded() {
  local name=$1 limit=$2 dir=$3
  shift 3
  (cd "$dir" && exec timeout --kill-after=15 "$limit" "$@") &
  local pid=$!
  echo "$pid" >"$RESULTS/$name.pid"
  wait "$pid"
  local rc=$?
  rm -f "$RESULTS/$name.pid"
  return "$rc"
}

run_one() {
  local name=$1
  local exe="$BIN/fuzz_$name"
  local seeds="$BUILD/seeds/$name" work="$BUILD/fuzz-work/$name" art="$BUILD/artifacts/$name"
  local log="$BUILD/logs/$name.log" seedlog="$BUILD/logs/seeds-$name.log"
  local stamp="$RESULTS/$name.start"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$work" "$art" "$ROOT/fuzz/corpus/$name"
  : >"$log"
  touch "$stamp"

  # The harness writes its seeds from LLVMFuzzerInitialize and exits; the
  # fuzzer's own options only matter if it does not, and then keep it short
  # and its findings in the harness's artifacts.
  VZ_FUZZ_WRITE_SEEDS="$seeds" bounded "$name" "$SEED_SECONDS" "$art" \
    "$exe" -runs=0 -artifact_prefix="$art/" >"$seedlog" 2>&1
  local seedrc=$?
  local nseeds
  nseeds=$(find "$seeds" -type f | wc -l)
  local result=""
  if [ "$seedrc" -eq 124 ] || [ "$seedrc" -eq 137 ]; then
    result="seed step hung (stopped after ${SEED_SECONDS} s; log $seedlog)"
  elif [ "$seedrc" -ne 0 ] || ! grep -aq 'seeds written to' "$seedlog"; then
    result="seed step failed (exit $seedrc; log $seedlog)"
  fi

  local rc=""
  if [ -z "$result" ]; then
    local going=()
    if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
      going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    fi
    local limit=$((SECONDS_EACH + GRACE))
    bounded "$name" "$limit" "$art" \
      "$exe" "${going[@]}" -max_total_time="$SECONDS_EACH" -timeout="$INPUT_TIMEOUT" -rss_limit_mb=2560 \
      -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$art/" \
      "$work" "$seeds" "$ROOT/fuzz/corpus/$name" >"$log" 2>&1
    rc=$?
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      result="hung (stopped after $limit s)"
    fi
  fi

  local execs
  execs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ -z "$execs" ]; then # stopped, or fork mode: the last status line
    execs=$(grep -aoE '^#[0-9]+' "$log" | tail -1 | tr -dc '0-9')
  fi

  # What this run added (earlier runs' findings stay where they are).
  local found=() f
  while IFS= read -r f; do found+=("$(basename "$f")"); done < <(find "$art" -type f -newer "$stamp" | sort)
  local findings=0 kinds=""
  for f in "${found[@]}"; do
    case "$f" in
      slow-unit-*) ;; # slow, not wrong: kept for a look
      *) findings=$((findings + 1)); kinds="$kinds ${f%%-*}" ;;
    esac
  done
  kinds=$(tr ' ' '\n' <<<"$kinds" | sed '/^$/d' | sort | uniq -c | awk '{printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2}')

  if [ -z "$result" ]; then
    if [ "$findings" -gt 0 ]; then
      result="found $kinds (exit $rc)"
    elif [ "$rc" -ne 0 ]; then
      result="failed (exit $rc)"
    else
      result="ok"
    fi
  fi
  local listed=""
  [ ${#found[@]} -gt 0 ] && listed=": ${found[*]}"
  echo "$name: $result, ${execs:-0} executions, $nseeds seeds, ${#found[@]} new artifacts$listed (log $log)" \
    >"$RESULTS/$name"
  rm -f "$stamp"
}

running=0
for name in "${built[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then wait -n; running=$((running - 1)); fi
done
wait

: >"$BUILD/summary.txt"
failed=0
for name in "${names[@]}"; do
  if [ -f "$RESULTS/$name" ]; then
    line=$(cat "$RESULTS/$name")
  else
    line="$name: no result (the run ended without reporting)"
  fi
  echo "$line" >>"$BUILD/summary.txt"
  case "$line" in "$name: ok,"*) ;; *) failed=$((failed + 1)) ;; esac
done
echo "${#names[@]} harnesses, $((${#names[@]} - failed)) ok, $failed not" >>"$BUILD/summary.txt"
cat "$BUILD/summary.txt"
[ "$failed" -eq 0 ]
