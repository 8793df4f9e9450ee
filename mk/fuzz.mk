# Fuzzing with libFuzzer and clang, in build directories of its own, and
# the memory check of m11view:
#   make fuzz           build build-fuzz/ and run every target FUZZ_SECONDS each
#   make fuzz-long      every target across FUZZ_JOBS cores (all of them by
#                       default) for FUZZ_SECONDS, growing the corpus in
#                       FUZZ_CORPUS, outside the tree
#   make fuzz-coverage  line coverage of filter/ and host/ reached by a corpus (build-fuzz-cov/)
#   make fuzz-seeds     write the committed seed corpus fuzz/corpus/ again
#   make memcheck       m11view under valgrind over every sample
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= build-fuzz
FUZZ_COV_BUILD ?= build-fuzz-cov
FUZZ_JOBS ?= $(shell nproc)
FUZZ_CORPUS ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/vs_m11/fuzz
# The corpus whose coverage fuzz-coverage measures: the committed seeds and
# whatever `make fuzz` has found since.
FUZZ_COV_CORPUS ?= fuzz/corpus $(FUZZ_BUILD)/corpus
FUZZ_CONFIGURE = CC=clang CXX=clang++ cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVS_M11_WERROR=$(WERROR) -DVS_M11_BUILD_FUZZ=ON -DVS_M11_BUILD_TESTS=OFF \
  -DVS_M11_BUILD_HOST=OFF $(CMAKE_ARGS)

.PHONY: fuzz fuzz-build fuzz-long fuzz-coverage fuzz-seeds

fuzz-build: deps-hardening
	$(FUZZ_CONFIGURE) -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_CORPUS) $(FUZZ_JOBS)

fuzz-seeds: fuzz-build
	$(FUZZ_BUILD)/bin/m11_fuzz_seeds fuzz/corpus $(wildcard samples/*.m11)

fuzz-coverage: deps-hardening
	$(FUZZ_CONFIGURE) -DVS_M11_FUZZ_COVERAGE=ON -B $(FUZZ_COV_BUILD)
	cmake --build $(FUZZ_COV_BUILD) -j $(JOBS)
	fuzz/coverage.sh $(FUZZ_COV_BUILD) $(FUZZ_COV_CORPUS)

# m11view (from build/) under valgrind's memcheck over every sample, in the
# text, plain, HTML, JSON, ODT and flat ODT formats: any memory error or leak
# fails.
MEMCHECK_FORMATS ?= text plain html json odt fodt
.PHONY: memcheck
memcheck: deps-hardening build
	@for sample in $(wildcard samples/*.m11); do \
	  for format in $(MEMCHECK_FORMATS); do \
	    echo "valgrind m11view --format=$$format $$sample"; \
	    valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,possible \
	      $(BUILD)/bin/m11view --format=$$format $$sample > /dev/null || exit 1; \
	  done; \
	done
