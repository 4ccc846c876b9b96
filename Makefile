# People's entry points; CMake and CTest do the work.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?=

.PHONY: setup configure build test demo bench format format-check sanitize-address sanitize-thread clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

demo: build
	@bash scripts/demo.sh $(BUILD)

bench: build
	@bash scripts/bench.sh $(BUILD)

sanitize-address:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt $(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DDORNAVEL_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug"

sanitize-thread:
	@$(MAKE) test BUILD=build-tsan CMAKE_FLAGS="-DDORNAVEL_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug"

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

format-check: setup
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf build build-asan build-tsan build*.configure.log
