#!/bin/sh
# The vs_m11 Python package, for make python:
#   mk/python.sh wheel PYTHON DIR     build the wheel into DIR
#   mk/python.sh install PYTHON DIR   build it, then install it for the user
# PYTHON empty: the first of python3 on PATH and /usr/bin/python3 that can
# build and install it. No package index is asked: the build uses the
# interpreter's own setuptools and wheel.
set -eu

action=$1
wanted=$2
dir=$3

can_build() {
  "$1" -c "import ctypes, setuptools, wheel, pip" >/dev/null 2>&1
}

choose_python() {
  if [ -n "$wanted" ]; then
    can_build "$wanted" || {
      echo "mk/python.sh: $wanted lacks setuptools, wheel or pip (Debian: python3-setuptools python3-wheel python3-pip)" >&2
      exit 1
    }
    echo "$wanted"
    return
  fi
  for candidate in "$(command -v python3 || true)" /usr/bin/python3; do
    if [ -n "$candidate" ] && can_build "$candidate"; then
      echo "$candidate"
      return
    fi
  done
  echo "mk/python.sh: no python3 with setuptools, wheel and pip; install python3-setuptools python3-wheel python3-pip, or name one with PYTHON=" >&2
  exit 1
}

python=$(choose_python)
echo "make python: using $python ($("$python" -c 'import sys; print(sys.version.split()[0])'))"
mkdir -p "$dir"
rm -f "$dir"/vs_m11-*.whl
"$python" -m pip wheel --quiet --no-build-isolation --no-deps --no-index -w "$dir" ./python
wheel=$(ls "$dir"/vs_m11-*.whl)
echo "make python: built $wheel"
[ "$action" = install ] || exit 0

# In a virtual environment the package goes into it; elsewhere into the
# user's site-packages. An interpreter whose packages the system manages
# (Debian's) refuses even that without being told: this package is no
# system package and shadows none.
user_flags=$("$python" - <<'PY'
import os, sys, sysconfig
if sys.prefix != sys.base_prefix:
    print("")
else:
    managed = os.path.exists(os.path.join(sysconfig.get_path("stdlib"), "EXTERNALLY-MANAGED"))
    print("--user --break-system-packages" if managed else "--user")
PY
)
# shellcheck disable=SC2086 # the flags are words
"$python" -m pip install --quiet --no-deps --no-index --force-reinstall $user_flags "$wheel"
echo "make python: installed vs_m11 for $python: $("$python" -c 'import vs_m11; print(vs_m11.__file__)' 2>/dev/null || echo '(import failed)')"
