# make bench: a Release build with the benchmarks in build-bench/, then every
# benchmark, ending with one table of figures and targets (bench/run_bench.sh).
BENCH_BUILD ?= build-bench
BENCH_PACKAGES = libbenchmark-dev time

.PHONY: bench bench-deps

# Google Benchmark and /usr/bin/time, installed from Debian when missing and
# we may (root); otherwise the configure step or the script says what lacks.
bench-deps:
	@missing=$$(for p in $(BENCH_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ] && [ "$$(id -u)" = 0 ]; then \
	  apt-get update -qq && apt-get install -y -qq $$missing; \
	fi

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVS_M11_BUILD_BENCH=ON \
	  -DVS_M11_BUILD_TESTS=OFF -DVS_M11_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run_bench.sh $(BENCH_BUILD)
