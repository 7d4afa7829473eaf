# Two commands: `make run` starts the app against the local theme service,
# `make test` builds and runs every test. `make bench` runs the benchmarks
# (those that need a window open it on an Xvfb display of their own);
# `make shots` writes a shot of every screen the journeys meet to build/shots.
# `make fuzz` runs every fuzzing harness for FUZZ_SECONDS each; `make tsan`
# runs the tests of the threaded parts under ThreadSanitizer.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/run
FUZZ_BUILD := build/fuzz
TSAN_BUILD := build/tsan
FUZZ_SECONDS ?= 60

.PHONY: test run bench shots deps clean fuzz fuzz-build tsan

deps:
	@scripts/install-deps

# One compile of the project: the test build also links the fuzzing harnesses,
# with a replay driver that runs each on its committed corpus (label fuzz).
test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Extra arguments reach the app, e.g. make run ARGS="--open-url quorvalent://theme/101";
# make run KEEP=1 leaves the run's handset root in place afterwards.
run: deps
	@RUN_BUILD=$(RUN_BUILD) JOBS=$(JOBS) KEEP=$(KEEP) scripts/run-demo $(ARGS)

shots: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS) --target e2e_tests
	scripts/make-shots $(TEST_BUILD) build/shots

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	rm -f build/bench/results.tsv
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/startup_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/installed_themes_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/my_themes_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/install_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/image_processing_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/browse_list_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/scrolling_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/window_bench
	build/bench/bench/bench_table build/bench/results.tsv

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQV_TESTS=OFF -DQV_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The tests of the parts with threads of their own (the HTTP client, the push
# channel and the model that uses both) under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_TSAN=ON -DQV_TESTS=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target net_tests socketio_tests core_tests theme-service theme-service-catalogue
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(abspath tests/tsan-suppressions.txt)" ctest --output-on-failure -j $(JOBS) --timeout 300 -L '^(net|socketio|core)$$'

clean:
	rm -rf build
