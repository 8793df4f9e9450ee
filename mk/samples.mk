# Samples: `make samples` writes every samples/*.m11 from its source with
# m11write; `make goldens` writes the expected m11view output of every
# sample in every format into tests/samples/golden/. Both are for
# deliberate changes: look at the difference before committing it.
SAMPLE_SOURCES := $(wildcard samples/*.m11src)

.PHONY: samples goldens

samples: build
	@for source in $(SAMPLE_SOURCES); do \
	  echo "m11write $$source"; \
	  $(BUILD)/bin/m11write -o $${source%.m11src}.m11 $$source || exit 1; \
	done

goldens: build
	@sh tests/samples/make_goldens.sh $(BUILD)/bin/m11view $(BUILD)/lib/libvs_m11.so samples tests/samples/golden
