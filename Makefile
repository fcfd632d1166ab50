# Quick start: `make run` and `make test` each install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Most test programs spend their time waiting on the keyboard's timers: the
# suite kept two cores half busy at four programs at a time, so three times
# as many run at once as there are cores. Under the sanitizers the programs
# keep the cores busy themselves, and twice as many run.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 3 )))
SANITIZE_TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))
CMAKE_FLAGS ?=
# A new build folder is made for Ninja, which scripts/install-deps.sh
# installs; a folder made with another generator keeps it.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja 2>/dev/null),-G Ninja))

.PHONY: all deps build run test bench sanitize tsan clang clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) $(call generator,$(BUILD_DIR)) $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS)

bench: build
	cmake --build $(BUILD_DIR) --target benches -j $(JOBS)
	@bash scripts/bench.sh $(BUILD_DIR)

# Address and undefined-behaviour sanitizers, in a build folder of their own.
sanitize: deps
	cmake -S . -B build-asan $(call generator,build-asan) -DTANDRY_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(SANITIZE_TEST_JOBS)

tsan: deps
	cmake -S . -B build-tsan $(call generator,build-tsan) -DTANDRY_TSAN=ON
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS)

# The same sources built with clang, in a folder of its own.
clang:
	@bash scripts/install-deps.sh clang
	CC=clang CXX=clang++ cmake -S . -B build-clang $(call generator,build-clang)
	cmake --build build-clang -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-clang
