#!/usr/bin/env bash
# Regenerates the lip-sync mouth models from scratch: corpus, features,
# models, evaluation and the test fixture (see README.md). Run from the tree
# root as `make lipsync-models`.
#
# Environment: LIPSYNC_BUILD  the CMake build folder whose tools are used
#                             (default build/run, configured as `make run` does)
#              LIPSYNC_LIMIT  texts per set for a quick run (0: all)
#              LIPSYNC_JOBS   feature jobs at once (default 2)
#              LIPSYNC_BIN    a folder holding the three tools already built
#                             (skips the build)
#              LIPSYNC_WORK, LIPSYNC_DATA, LIPSYNC_FIXTURE  where the work, the
#                             data files and the fixture go (defaults below):
#                             a second run elsewhere checks that the data
#                             files come out byte for byte the same
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${LIPSYNC_BUILD:-build/run}
LIMIT=${LIPSYNC_LIMIT:-0}
JOBS=${LIPSYNC_JOBS:-2}
WORK=$(realpath -m "${LIPSYNC_WORK:-build/lipsync}")
DATA=$(realpath -m "${LIPSYNC_DATA:-src/media/lipsync/data}")
FIXTURE=$(realpath -m "${LIPSYNC_FIXTURE:-tests/media/data/lipsync-heldout-flite}")

# The tooling's packages (not the program's: they stay out of scripts/deps.sh).
PKGS="espeak-ng libespeak-ng-dev flite flite1-dev sox python3-numpy python3-sklearn"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

# Same numbers on every run: one thread for the numeric libraries.
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 MKL_NUM_THREADS=1 PYTHONHASHSEED=0

if [ -n "${LIPSYNC_BIN:-}" ]; then
  BIN=$(cd "$LIPSYNC_BIN" && pwd)
else
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_BUILD_TESTS=OFF
  else
    cmake "$BUILD" >/dev/null   # finds the synthesisers' libraries once they are installed
  fi
  cmake --build "$BUILD" -j "$JOBS" --target vz_lipsync_features vz_lipsync_eval vz_lipsync_corpus
  BIN=$(cd "$BUILD/bin" && pwd)
fi

rm -rf "$WORK"
mkdir -p "$WORK/corpus" "$WORK/features" "$WORK/recognised" "$DATA" "$(dirname "$FIXTURE")"
PY="/usr/bin/python3 $ROOT/tools/lipsync/lipsync_models.py --work $WORK --limit $LIMIT"

echo "== corpus"
$PY plan
"$BIN/vz_lipsync_corpus" "$WORK/plan.tsv" "$WORK/corpus"
$PY prepare

echo "== features"
cut -f1 "$WORK/plan.tsv" | xargs -P "$JOBS" -I{} \
  "$BIN/vz_lipsync_features" "$WORK/corpus/{}.wav" "$WORK/features/{}.mfcc_e" "$WORK/features/{}.mfcc_e_d_a" >/dev/null

echo "== models"
$PY train --out "$DATA" | tee "$WORK/train.log"

echo "== evaluation"
$PY lists
"$BIN/vz_lipsync_eval" --models "$DATA" --out "$WORK/recognised" \
  "$WORK/train.list" "$WORK/heldtext.list" "$WORK/heldvoice.list" "$WORK/flite.list" | tee "$WORK/evaluation.txt"

echo "== fixture"
$PY fixture --out "$FIXTURE"
printf '%s %s\n' "$FIXTURE.wav" "$FIXTURE.mouths" > "$WORK/fixture.list"
"$BIN/vz_lipsync_eval" --models "$DATA" "$WORK/fixture.list" | head -1

echo "== data"
(cd "$DATA" && sha256sum bigram.bin A.bin B.bin C.bin D.bin E.bin F.bin G.bin X.bin) | tee "$WORK/data.sha256"
{ espeak-ng --version; dpkg-query -W -f='${Package} ${Version}\n' flite sox python3-numpy python3-sklearn; } \
  > "$WORK/versions.txt"
cat "$WORK/versions.txt"
