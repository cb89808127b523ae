# The two commands of the README: `make demo` and `make test` (`./make demo`
# and `./make test` on a machine without make install it first).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build test demo package clean check-sanitize check-crash fuzz guide

all: build

# Everything the tests, the benchmarks and the package use.
deps:
	@scripts/install-deps.sh test

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DQOR_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The unit and end-to-end tests with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding fails the run.
SANITIZE_BUILD ?= build-sanitize
check-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DQOR_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

# The long kill run: 1000 kills of the real programs spread over every
# kind of save, a table of kills and failures at the end; then 20 stations
# saving at once, 100 updates each.
check-crash: build
	$(BUILD)/tests/crash/qor-kill-run --kills 1000 --jobs $(JOBS)
	$(BUILD)/tests/crash/qor-contention --stations 20 --updates 100

# The fuzz targets of fuzz/, built with clang and libFuzzer in build-fuzz/,
# each run for FUZZ_SECONDS from seeds of a fresh demo installation; a
# crash fails the run and leaves its input in build-fuzz/fuzz-crashes/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh test clang
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQOR_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The user guide's pictures taken anew from the programs (docs/guide/pictures).
guide: build
	$(BUILD)/tools/guide_shots/qor-guide-shots docs/guide/pictures

# The Debian package: $(BUILD)/qor_<version>_<arch>.deb.
package: build
	cmake --build $(BUILD) --target package

# Only what the programs need: a build made first by the demo leaves the
# tests out (make test adds them).
demo:
	@scripts/install-deps.sh demo
	cmake -S . -B $(BUILD) -G Ninja $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DQOR_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@scripts/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
