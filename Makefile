# The two commands of the README:
#   make run    installs what is missing, builds, and opens the owl's window
#   make test   installs what is missing, builds, and runs the unit, GL and end-to-end tests
#               under their own Xvfb
# Also: make test-robustness (soak, damaged files, kills during saves), make test-asan (every
# test under ASan+UBSan), make fuzz-smoke (each fuzz target briefly), make bench (frame cost
# and start-up figures), make lint (format and clang-tidy checks), make format (applies the
# format), make ci (what .ci/run runs).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-robustness test-asan fuzz-smoke bench lint format ci clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNUZZO_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	cd $(BUILD)/assets && ../pennuzzo

# The quick suite: everything but the robustness runs, which take minutes.
test: build
	scripts/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -LE robustness

test-robustness: build
	scripts/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -L robustness

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer. Only leaks
# inside Mesa, X and OpenAL are suppressed (tests/lsan.supp). Mesa unloads its driver before
# the leak check, which leaves the driver's allocations nameless and unsuppressible, so the
# driver is preloaded to stay mapped (full unwinding instead deadlocks in llvmpipe's JIT).
MESA_DRIVER := $(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so))
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPENNUZZO_WERROR=ON -DPENNUZZO_SANITIZE=ON -DPENNUZZO_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  scripts/with-xvfb.sh env LD_PRELOAD=$(MESA_DRIVER) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# Each fuzz target for a short while (FUZZ_SECONDS each), starting from its seed corpus.
FUZZ_SECONDS ?= 30
fuzz-smoke: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DPENNUZZO_WERROR=ON -DPENNUZZO_FUZZ=ON -DPENNUZZO_TESTS=ON -DPENNUZZO_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp//')
	bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Seconds per state, and seconds left alone (at least two minutes, so the owl dozes off).
BENCH_SECONDS ?= 10
BENCH_LEFT_ALONE_SECONDS ?= 150
bench: build
	scripts/with-xvfb.sh $(BUILD)/bench/frame_cost $(BENCH_SECONDS) $(BENCH_LEFT_ALONE_SECONDS)
	cd $(BUILD)/assets && ../../scripts/with-xvfb.sh ../bench/home_frame_cost
	cd $(BUILD)/assets && ../../scripts/with-xvfb.sh ../bench/home_events_cost
	scripts/with-xvfb.sh $(BUILD)/bench/calendar_size_cost $(BENCH_SECONDS)

# clang-format and clang-tidy (needs the build's compile_commands.json).
lint: build
	bash scripts/lint.sh $(BUILD)

format:
	bash scripts/format.sh

ci: test lint test-robustness test-asan fuzz-smoke

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
