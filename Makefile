# People's entry points; CMake and CTest do the work.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?=
# make demo: the palette browser's size, and HEADED=1 for a window where a display exists.
DEMO_SIZE ?= 400x700
HEADED ?=

.PHONY: setup configure build test demo pictures bench fuzz format format-check sanitize-address sanitize-thread clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# Everything the demo made stays in demo-output/ (index.html shows it), emptied at each run.
demo: build
	@DEMO_SIZE="$(DEMO_SIZE)" HEADED="$(HEADED)" bash scripts/demo.sh $(BUILD)

# The README's pictures of the page, a plan and the demo's index page, made by the demo.
pictures: build
	@bash scripts/pictures.sh $(BUILD)

bench: build
	@bash scripts/bench.sh $(BUILD)

# The sanitizer builds use clang, a second compiler beside the main build's GCC with its own
# warnings and checks; each has its own folder.
SANITIZE_CXX ?= clang++
SANITIZE_FLAGS = -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) -DCMAKE_BUILD_TYPE=Debug -DDORNAVEL_BENCHMARKS=OFF

sanitize-address:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt $(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DDORNAVEL_SANITIZE=address $(SANITIZE_FLAGS) $(CMAKE_FLAGS)"

sanitize-thread:
	@TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan-suppressions.txt $(MAKE) test BUILD=build-tsan CMAKE_FLAGS="-DDORNAVEL_SANITIZE=thread $(SANITIZE_FLAGS) $(CMAKE_FLAGS)"

# libFuzzer programs built with clang in build-fuzz, each run from its seed corpus (scripts/fuzz.sh:
# FUZZ_SECONDS, FUZZ_RUNS, FUZZ_TARGETS, FUZZ_JOBS).
fuzz: setup
	@cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDORNAVEL_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo > build-fuzz.configure.log 2>&1 || (cat build-fuzz.configure.log; exit 1)
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@bash scripts/fuzz.sh build-fuzz

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

format-check: setup
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf build build-asan build-tsan build*.configure.log demo-output
