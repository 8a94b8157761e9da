#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Does nothing when all are present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build ccache pkg-config git
  # the linker of every build (CMakeLists.txt: VZ_LLD)
  lld
  # fuzzing (make fuzz): clang with its libFuzzer and sanitizer runtimes; make test's
  # clang front-end pass over the sources (scripts/clang_syntax.py) needs clang and python3
  clang-14 libclang-rt-14-dev python3
  # Qt 6
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libqt6opengl6-dev libqt6openglwidgets6
  qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-multimedia-dev
  qt6-image-formats-plugins qt6-qpa-plugins libqt6svgwidgets6
  # libraries the program uses
  zlib1g-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libharfbuzz-bin
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavdevice-dev libavutil-dev
  libmp3lame-dev libsane-dev libhpdf-dev libtriangle-dev
  # the upload clients' secrets in the desktop's secret store
  qtkeychain-qt6-dev
  # the process allocator of the program's release build (not of the sanitizer builds)
  libmimalloc-dev
  # tests and benchmarks (the SWF tests read files back with file, Python's zlib and node)
  file python3 nodejs
  # the web-message tests: xmllint over the authored XML, a test authority made with openssl
  libxml2-utils openssl
  # the export tests open the HTML pages written beside movies in a headless browser
  chromium
  # the lip-sync front end's independent references (test-only)
  python3-numpy python3-scipy
  # the lip-sync benchmark: speech made with espeak-ng, pocketsphinx's phone loop as its peer (benchmark-only)
  espeak-ng pocketsphinx pocketsphinx-en-us
  # the lip-sync model recipe (make lipsync-models, tools/lipsync): the synthesiser families it trains
  # across, the forced aligner and its human test speech (recordings and read letters), the trainer
  libespeak-ng-dev flite flite1-dev festival festvox-kallpc16k festvox-kdlpc16k festvox-us-slt-hts
  libttspico-utils python3-pocketsphinx pocketsphinx-testdata klettres-data python3-sklearn
  # the SWF tests' independent font and curve references (DejaVu outlines, cu2qu)
  python3-fonttools
  # the SWF drawing tests rasterise the SVG made from an exported movie (tests/tools/swf_to_svg.py)
  librsvg2-bin
  libgtest-dev libgmock-dev libbenchmark-dev lib2geom-dev libboost-dev libcairo2-dev libpotrace-dev libeigen3-dev
  imagemagick potrace sox ffmpeg lame qpdf poppler-utils unzip zip
  # the vector-art import tests convert an EPS written by cairo with pstoedit (ps2ai, plot-ai)
  pstoedit
  # the layered-image tests read documents GIMP writes in batch mode (offsets, opacity, hidden layers)
  gimp
  # sox reads MP3 for the sound decoding tests (soxi lengths, reference samples)
  libsox-fmt-mp3
  # the capture preview's benchmark peer (bench only): OpenCV's core and image processing
  libopencv-core-dev libopencv-imgproc-dev
  # the SWF export benchmark's JPEG peer (bench only): libjpeg-turbo's cjpeg
  libjpeg-turbo-progs
  # the start-up memory benchmark's peer (bench only), and /usr/bin/time that measures both
  pencil2d time
  xvfb xauth fonts-dejavu-core sane-utils libsane1
  # a secret store for the upload tests, on their own session bus
  gnome-keyring
  # the font panel's tests: a family with italic faces, a family with one face only
  fonts-dejavu-extra fonts-humor-sans
  # the text layout's Type 1 run: a font without OpenType tables
  fonts-urw-base35
  # window tests: a window manager under Xvfb, XTest for real drags and held keys
  openbox xdotool libxtst-dev xclip
  # the program under test: its window found with xprop, its stored preferences read with jq
  x11-utils jq
  # the acceptance suite: a session bus per run with the accessibility bus and registry, read over D-Bus
  dbus-daemon at-spi2-core
  # the vector-art reader's scanner and parser are generated at build time; its look tests render with Ghostscript
  flex bison ghostscript
  # the print tests: a private CUPS scheduler and its client tools (the program loads libcups at run time)
  cups-daemon cups-client libcups2
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The independent readers and writers of the SWF and import tests (with the
# headless-browser driver that plays SWF movies), and the open SWF player the
# program's SWF pages load (third_party/ruffle, copied into the build's
# resources): npm packages pinned by the lock files, installed there once per lock.
install_node_readers() {
  local root dir lock
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  for dir in "$root/tests/swf/node" "$root/tests/import/node" "$root/third_party/ruffle"; do
    lock="$dir/node_modules/.vz-installed-lock"
    [ -f "$dir/package-lock.json" ] || continue
    if ! command -v npm >/dev/null 2>&1; then
      $SUDO apt-get update -q
      $SUDO apt-get install -y -q --no-install-recommends npm
    fi
    if ! cmp -s "$dir/package-lock.json" "$lock"; then
      (cd "$dir" && npm ci --no-audit --no-fund)
      cp "$dir/package-lock.json" "$lock"
    fi
  done
}

if [ ${#missing[@]} -eq 0 ]; then
  install_node_readers
  exit 0
fi

echo "Installing: ${missing[*]}"

# Triangle lives in Debian's non-free component: add it to the machine's existing sources.
add_nonfree() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -q '^Components:' "$f" && ! grep -q '^Components:.*non-free\b' "$f"; then
      $SUDO sed -i -E '/^Components:/{/(^| )non-free( |$)/!s/$/ non-free/}' "$f"
      changed=1
    fi
  done
  if [ -f /etc/apt/sources.list ]; then
    if grep -qE '^deb .*debian' /etc/apt/sources.list && ! grep -qE '^deb .* non-free( |$)' /etc/apt/sources.list; then
      $SUDO sed -i -E '/^deb .*debian/{/ non-free( |$)/!s/$/ non-free/}' /etc/apt/sources.list
      changed=1
    fi
  fi
  return 0
}
add_nonfree

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

install_node_readers
