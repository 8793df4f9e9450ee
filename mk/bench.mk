# make bench: a Release build with the benchmarks in build-bench/, then every
# benchmark, ending with one table of figures and targets (bench/run_bench.sh).
BENCH_BUILD ?= build-bench
BASELINE_M11VIEW ?=
BENCH_PARTS ?=

.PHONY: bench

# Google Benchmark and /usr/bin/time come from the bench group of
# mk/debian-packages (mk/deps.mk). BASELINE_M11VIEW=PATH adds a paired
# comparison of another m11view's plain format with this one's;
# BENCH_PARTS="odt-batch" (say) runs only the parts named (run_bench.sh).
bench: deps-bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVS_M11_BUILD_BENCH=ON \
	  -DVS_M11_BUILD_TESTS=OFF -DVS_M11_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	BASELINE_M11VIEW=$(BASELINE_M11VIEW) BENCH_PARTS="$(BENCH_PARTS)" bench/run_bench.sh $(BENCH_BUILD)
