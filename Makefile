# make run   installs what is missing, builds and starts the application
# make test  installs what is missing, builds and runs the whole suite headless
BUILD ?= build
JOBS  ?= $(shell nproc)
# A compiler cache, where the machine has one, makes rebuilds of other checkouts quick.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
FUZZ_SECONDS ?= 60

.PHONY: setup build run test test-sanitize valgrind bench package fuzz clean

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: start it with  xvfb-run -a $(BUILD)/app/orvanta  (or run it from a desktop session)"; \
	else \
	  $(BUILD)/app/orvanta; \
	fi

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE=ON -DORVANTA_BUILD_BENCH=OFF $(LAUNCHER)
	cmake --build build-asan -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure --no-tests=error -j $(JOBS)

# The end-to-end report test (assessment, report window, saved PDF) under valgrind's leak checker.
valgrind: build
	cd $(BUILD)/tests && QT_QPA_PLATFORM=offscreen valgrind --leak-check=full --error-exitcode=1 \
	  ./app_test_report_window --gtest_filter=ReportWindow.WorkedExampleEndToEnd

package: build
	cd $(BUILD) && cpack -G DEB

# The benchmarks, built for Release in their own directory: every bench program (each prints the
# zlib reference of its own run), then report_pages timed as a whole process with its peak memory.
BENCH_BUILD ?= build-bench
BENCH_PAGES ?= 1000
bench: setup
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_BUILD)/bench/bench_*; do \
	  [ -f $$b ] && [ -x $$b ] || continue; \
	  QT_QPA_PLATFORM=offscreen $$b || exit 1; \
	done
	@echo "== report_pages $(BENCH_PAGES) $(BENCH_BUILD)/report_pages.pdf"
	@if [ -x /usr/bin/time ]; then \
	  QT_QPA_PLATFORM=offscreen /usr/bin/time -v $(BENCH_BUILD)/bench/report_pages $(BENCH_PAGES) \
	    $(BENCH_BUILD)/report_pages.pdf 2>&1 | grep -E 'Elapsed|Maximum resident'; \
	else \
	  time QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/report_pages $(BENCH_PAGES) $(BENCH_BUILD)/report_pages.pdf; \
	fi

# Runs every fuzz target for FUZZ_SECONDS seconds, starting from the seeds in fuzz/corpus/ (and
# with fuzz/<target>.dict when there is one). New inputs go to build-fuzz/corpus/; an input that
# runs longer than FUZZ_TIMEOUT seconds counts as a hang.
FUZZ_TIMEOUT ?= 30
fuzz: setup
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (apt-get install clang)"; exit 1; }
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVANTA_FUZZ=ON -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@for f in build-fuzz/fuzz/fuzz_*; do \
	  [ -f $$f ] && [ -x $$f ] || continue; \
	  n=$$(basename $$f); mkdir -p build-fuzz/corpus/$$n fuzz/corpus/$$n; \
	  dict=""; [ -f fuzz/$$n.dict ] && dict="-dict=fuzz/$$n.dict"; \
	  echo "== $$n for $(FUZZ_SECONDS) s"; \
	  QT_QPA_PLATFORM=offscreen $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) \
	    -print_final_stats=1 $$dict build-fuzz/corpus/$$n fuzz/corpus/$$n || exit 1; \
	done

clean:
	rm -rf $(BUILD) build-asan build-fuzz
