# `make install PREFIX=DIR`: build, then install the library, its header,
# the pkg-config and CMake package files, m11view and its man page into DIR.
.PHONY: install

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
