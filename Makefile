# The two commands of the README:
#   make run    installs what is missing, builds, and opens the owl's window
#   make test   installs what is missing, builds, and runs every test under its own Xvfb
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-asan fuzz-smoke ci clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	cd $(BUILD)/assets && ../pennuzzo

test: build
	scripts/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPENNUZZO_SANITIZE=ON -DPENNUZZO_BENCH=OFF >/dev/null
	@cmake --build build-asan -j$(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  scripts/with-xvfb.sh ctest --test-dir build-asan --output-on-failure -j$(JOBS)

# Each fuzz target for a short while (FUZZ_SECONDS each), starting from its seed corpus.
FUZZ_SECONDS ?= 30
fuzz-smoke: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPENNUZZO_FUZZ=ON -DPENNUZZO_TESTS=ON -DPENNUZZO_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target $$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp//')
	bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

ci: test test-asan fuzz-smoke

clean:
	rm -rf $(BUILD) build-asan build-fuzz
