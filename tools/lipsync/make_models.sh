#!/usr/bin/env bash
# Regenerates the lip-sync mouth models from scratch: corpus, features,
# models, evaluation and the test fixture (see README.md). Run from the tree
# root as `make lipsync-models`.
#
# Environment: LIPSYNC_BUILD  the CMake build folder whose tools are used
#                             (default build/run, configured as `make run` does)
#              LIPSYNC_LIMIT  texts per set for a quick run (0: all)
#              LIPSYNC_JOBS   feature jobs at once (default 2)
#              LIPSYNC_VARIETY further training material, comma separated:
#                             espeak-voices, flite-voices, copies, prompts
#                             (default none)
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
VARIETY=${LIPSYNC_VARIETY:-}
WORK=$(realpath -m "${LIPSYNC_WORK:-build/lipsync}")
DATA=$(realpath -m "${LIPSYNC_DATA:-src/media/lipsync/data}")
FIXTURE=$(realpath -m "${LIPSYNC_FIXTURE:-tests/media/data/lipsync-human-cards}")

# The tooling's packages (the program's are in scripts/deps.sh, which lists
# these too so a fresh machine has them, all but the recorded prompts of the
# "prompts" variety: 18 MB no test needs).
PKGS="espeak-ng libespeak-ng-dev flite flite1-dev festival festvox-kallpc16k festvox-kdlpc16k
festvox-us-slt-hts libttspico-utils lame sox python3-numpy python3-sklearn python3-pocketsphinx
pocketsphinx-en-us pocketsphinx-testdata klettres-data asterisk-core-sounds-en asterisk-core-sounds-en-wav"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

# The versions the committed data came from: another version of a
# synthesiser or of the numeric libraries gives other data, so say so before
# spending an hour (LIPSYNC_ANY_VERSIONS=1 goes on anyway).
VERSIONS_NOW=$(dpkg-query -W -f='${Package} ${Version}\n' $PKGS libblas3 python3.11 | sort)
if [ "$VERSIONS_NOW" != "$(sort tools/lipsync/versions.txt)" ]; then
  echo "package versions differ from tools/lipsync/versions.txt:" >&2
  diff <(sort tools/lipsync/versions.txt) <(echo "$VERSIONS_NOW") >&2 || true
  [ "${LIPSYNC_ANY_VERSIONS:-0}" = 1 ] || { echo "set LIPSYNC_ANY_VERSIONS=1 to train anyway" >&2; exit 1; }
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
mkdir -p "$WORK/corpus" "$WORK/features" "$DATA" "$(dirname "$FIXTURE")"
PY="/usr/bin/python3 $ROOT/tools/lipsync/lipsync_models.py --work $WORK --limit $LIMIT --variety=$VARIETY"
FAMILIES="espeak flite festival pico"

echo "== corpus"
$PY plan
"$BIN/vz_lipsync_corpus" "$WORK/plan.tsv" "$WORK/corpus"
[ ! -s "$WORK/plan-voices.tsv" ] || "$BIN/vz_lipsync_corpus" "$WORK/plan-voices.tsv" "$WORK/corpus"
$PY synth
$PY human
$PY prepare

echo "== features"
grep -E '^(train|voice|copy)-' "$WORK/features.txt" | xargs -P "$JOBS" -I{} \
  "$BIN/vz_lipsync_features" "$WORK/corpus/{}.wav" "$WORK/features/{}.mfcc_e" "$WORK/features/{}.mfcc_e_d_a" >/dev/null

echo "== models (all families, then each family left out in turn)"
{ echo "all"; for f in $FAMILIES; do echo "$f"; done; } | xargs -P "$JOBS" -I{} sh -c '
  if [ {} = all ]; then out="$1"; ex=""; else out="$2/without-{}"; ex={}; fi
  $3 train --exclude "$ex" --out "$out" > "$2/train-{}.log"' _ "$DATA" "$WORK" "$PY"

echo "== evaluation"
$PY lists
{ for f in $FAMILIES; do echo "$DATA all-held-$f held-$f"; echo "$WORK/without-$f without-$f held-$f"; done
  case ",$VARIETY," in *,prompts,*) echo "$DATA all-held-prompts held-prompts";; esac
  echo "$DATA all-human human"; for f in $FAMILIES; do echo "$WORK/without-$f without-$f-human human"; done
} | W="$WORK" EVAL="$BIN/vz_lipsync_eval" xargs -P "$JOBS" -L1 sh -c \
  'mkdir -p "$W/recognised/$2" && "$EVAL" --models "$1" --out "$W/recognised/$2" "$W/$3.list" > "$W/recognised/$2.txt"' _
SETS=""
for f in $FAMILIES; do
  SETS="$SETS ${f}-held-out:without-$f:held-$f"
done
# The human set whole, then its two parts: pocketsphinx's recordings and the
# read letters (the same decoded tracks, scored by part).
for part in "" -testdata -letters; do
  SETS="$SETS human-speech$part:all-human:human$part"
  for f in $FAMILIES; do SETS="$SETS human-without-$f$part:without-$f-human:human$part"; done
done
HELDTEXT=$FAMILIES
case ",$VARIETY," in *,prompts,*) HELDTEXT="$HELDTEXT prompts";; esac
for f in $HELDTEXT; do SETS="$SETS ${f}-heldtext-all-trained:all-held-$f:held-$f"; done
: > "$WORK/evaluation.txt"
for s in $SETS; do
  IFS=: read -r name rec list <<< "$s"
  $PY report --recognised "$WORK/recognised/$rec" --sets "$name=$WORK/$list.list" | tee -a "$WORK/evaluation.txt"
done

echo "== fixture"
$PY fixture --out "$FIXTURE"

echo "== data"
(cd "$DATA" && sha256sum bigram.bin A.bin B.bin C.bin D.bin E.bin F.bin G.bin X.bin) | tee "$WORK/data.sha256"
echo "$VERSIONS_NOW" > "$WORK/versions.txt"
