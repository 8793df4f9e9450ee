# Front door of the project: every target configures what it needs itself,
# so each works from a fresh clone.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI (CI=true in the environment) or on request.
WERROR   ?= $(if $(CI),ON,OFF)
PREFIX   ?= /usr/local
CMAKE_ARGS ?=

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_M11_WERROR=$(WERROR) $(CMAKE_ARGS)

.PHONY: all build test test-sanitize test-thread test-portable demo bench fuzz install clean help

all: build

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVS_M11_SANITIZE=ON -DVS_M11_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# Conversions at once in one process under ThreadSanitizer: a batch of
# many ODT documents in parallel (m11view, the filter and the tests are
# all built with it) and the batch's memory budget. The first report ends
# m11view with an error, and the test with it.
TSAN_TESTS = host\.(OdtInParallel|MemoryBudget)\.
test-thread: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_M11_TSAN=ON -DVS_M11_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build build-tsan -j $(JOBS) --target m11view vs_m11 odt_test memory_budget_test
	TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The page views' writers copy blocks of cells with SSE2 where the
# processor has it and cell by cell elsewhere: the second form is built
# here too, with SSE2 taken away, and checked by the writers' tests.
test-portable: deps
	cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Debug -DVS_M11_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS=-U__SSE2__ $(CMAKE_ARGS)
	cmake --build build-portable -j $(JOBS) --target cell_text_test words_only_layout_test
	build-portable/bin/cell_text_test
	build-portable/bin/words_only_layout_test

-include mk/*.mk

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-portable $(INSTALL_BUILD)

help:
	@echo "make test           build and run every test (build/)"
	@echo "make test-sanitize  the same under ASan and UBSan (build-sanitize/)"
	@echo "make test-thread    many ODT conversions at once under ThreadSanitizer (build-tsan/)"
	@echo "make test-portable  the page writers' and layout's tests without SSE2 (build-portable/)"
	@echo "make demo           convert the samples into build/demo/ (text, HTML, ODT, JSON)"
	@echo "make bench          run the benchmarks and print one table"
	@echo "make fuzz           run every fuzz target (FUZZ_SECONDS=60)"
	@echo "make install        install into PREFIX (default /usr/local)"
	@echo "make oxt            the LibreOffice extension that opens .m11 files (build/vs_m11.oxt)"
	@echo "Each first checks the Debian packages it needs (mk/debian-packages): as root it"
	@echo "installs the missing ones, otherwise it prints the install line; DEPS_CHECK=no skips."
