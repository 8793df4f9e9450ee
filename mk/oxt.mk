# `make oxt`: the office suite's extension, $(BUILD)/vs_m11.oxt, that opens
# Mass 11 documents in Writer (office/). Install it with
# `unopkg add $(BUILD)/vs_m11.oxt`.
.PHONY: oxt

oxt: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target oxt
