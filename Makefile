# The README's two commands: `make run` and `make test`.
# Each installs what is missing, configures, builds, then runs.

SHELL := /bin/bash
ROOT := $(CURDIR)
JOBS ?= $(shell nproc)
BUILD_RUN := build/run
BUILD_TEST := build/test
BUILD_BENCH := build/bench
BUILD_FUZZ := build/fuzz
BUILD_TSAN := build/tsan
# make fuzz: seconds per harness, harnesses run at once, which harnesses (all by default).
FUZZ_SECONDS ?= 180
FUZZ_PARALLEL ?= 1
FUZZ_HARNESSES ?=
# 1: keep fuzzing after a crash (fork mode), every finding kept.
FUZZ_KEEP_GOING ?= 0
# Seconds past FUZZ_SECONDS after which a harness still running is stopped as hung.
FUZZ_GRACE ?= 120

export CCACHE_DIR ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/ccache
export CCACHE_BASEDIR := $(ROOT)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR := 1

CMAKE_COMMON := -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache

.PHONY: all deps run build test bench fuzz tsan clang-check clean lipsync-models

all: build

deps:
	@bash scripts/deps.sh

$(BUILD_RUN)/build.ninja: | deps
	cmake -S . -B $(BUILD_RUN) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_BUILD_TESTS=OFF

# Line tables only (-g1): the sanitizers' reports keep file and line, and a
# cold build spends a fifth less on the libraries than with full debug data.
$(BUILD_TEST)/build.ninja: | deps
	cmake -S . -B $(BUILD_TEST) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DVZ_SANITIZE=ON

$(BUILD_BENCH)/build.ninja: | deps
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_TESTS=OFF -DVZ_BUILD_BENCH=ON

# The fuzz harnesses need clang (libFuzzer); the build folder is separate.
$(BUILD_FUZZ)/build.ninja: | deps
	cmake -S . -B $(BUILD_FUZZ) $(CMAKE_COMMON) -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVZ_BUILD_TESTS=OFF -DVZ_FUZZ=ON

# ThreadSanitizer: only the thread tests registered in this build (the rest of
# the tree is configured but not built).
$(BUILD_TSAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_TSAN) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVZ_TSAN=ON

tsan: deps $(BUILD_TSAN)/build.ninja
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target test_acquisition_threads test_acquisition_devices_threads \
	  test_stillgrab test_stillgrab_host test_moviegrab_threads test_soundmix_threads \
	  test_soundplayer_threads test_vector_threads test_vector_drawings_threads test_swf_threads \
	  test_swf_write_threads test_swf_prepare_threads
	cd $(BUILD_TSAN) && ctest --output-on-failure -R _tsan$$

build: deps $(BUILD_RUN)/build.ninja
	cmake --build $(BUILD_RUN) -j $(JOBS)

# Without a display (a headless machine) the program runs on Qt's offscreen platform.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  QT_QPA_PLATFORM=offscreen $(BUILD_RUN)/bin/vzstudio; else $(BUILD_RUN)/bin/vzstudio; fi

# Beside the tests, clang's front end proves the fuzz build (clang) still
# compiles what gcc compiled; see clang-check and scripts/run_tests.sh.
test: deps $(BUILD_TEST)/build.ninja
	cmake --build $(BUILD_TEST) -j $(JOBS)
	bash scripts/run_tests.sh $(BUILD_TEST) $(JOBS)

bench: deps $(BUILD_BENCH)/build.ninja
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	@echo "Benchmarks built in $(BUILD_BENCH)/bin (bench_*)."

# Builds each harness on its own (one that does not compile is reported and
# the others still run) and runs each for FUZZ_SECONDS from its seeds and its
# regression corpus; crashes land in build/fuzz/artifacts/<harness>. A harness
# that does not end is stopped and reported; build/fuzz/summary.txt has a
# line for every harness.
fuzz: deps $(BUILD_FUZZ)/build.ninja
	FUZZ_JOBS=$(JOBS) FUZZ_KEEP_GOING=$(FUZZ_KEEP_GOING) FUZZ_GRACE=$(FUZZ_GRACE) bash fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZ_HARNESSES)

# clang's front end over the sources the test build compiled, with its flags:
# a quick look for constructs only gcc accepts, without a clang build.
clang-check: deps $(BUILD_TEST)/build.ninja
	cmake --build $(BUILD_TEST) -j $(JOBS)
	python3 scripts/clang_syntax.py $(BUILD_TEST)/compile_commands.json . --jobs $(JOBS)

# The lip-sync mouth models, regenerated from synthesised speech (installs
# the synthesisers and the trainer's packages; see tools/lipsync/README.md).
# CI never runs it: the data files it writes are committed.
lipsync-models: deps
	LIPSYNC_BUILD=$(or $(LIPSYNC_BUILD),$(BUILD_RUN)) bash tools/lipsync/make_models.sh

clean:
	rm -rf build
