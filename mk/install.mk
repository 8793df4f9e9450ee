# `make install PREFIX=DIR`: build the library and m11view (no tests, so no
# test framework is needed) in their own build directory, then install the
# library, its header, the pkg-config and CMake package files, m11view and
# its man page into DIR.
INSTALL_BUILD ?= build-install

.PHONY: install

install: deps-install
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_M11_BUILD_TESTS=OFF \
	  -DVS_M11_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)
