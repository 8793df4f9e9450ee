# make python: build the libraries, then the vs_m11 wheel (linux_x86_64,
# with libm11convert.so.1 and libvs_m11.so inside it) into
# $(BUILD)/python/, and install it for the user running make. The
# interpreter is PYTHON when given, else the first of python3 on PATH and
# /usr/bin/python3 that has setuptools, wheel and pip (mk/python.sh says
# which it used).
PYTHON ?=

.PHONY: python python-wheel

python-wheel: build
	@sh mk/python.sh wheel "$(PYTHON)" $(BUILD)/python

python: build
	@sh mk/python.sh install "$(PYTHON)" $(BUILD)/python
