# Two commands: `make run` starts the app against the local theme service,
# `make test` builds and runs every test. `make bench` runs the benchmarks;
# `make shots` writes a shot of every screen the journeys meet to build/shots.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/run

.PHONY: test run bench shots deps clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Extra arguments reach the app, e.g. make run ARGS="--open-url quorvalent://theme/101".
run: deps
	@RUN_BUILD=$(RUN_BUILD) JOBS=$(JOBS) scripts/run-demo $(ARGS)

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
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/install_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/image_processing_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/browse_list_bench
	-QV_BENCH_RESULTS=$(CURDIR)/build/bench/results.tsv build/bench/bench/scrolling_bench
	build/bench/bench/bench_table build/bench/results.tsv

clean:
	rm -rf build
