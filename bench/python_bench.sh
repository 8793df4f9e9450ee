#!/bin/sh
# The Python package's rows of make bench: bench/python_bench.py with an
# interpreter that has Dask's distributed scheduler (PYTHON when named,
# else python3 on PATH, else /usr/bin/python3). Usage:
#   bench/python_bench.sh BUILD_DIR     (RUNS runs per figure, default 5)
set -eu
BUILD=${1:-build-bench}
RUNS=${RUNS:-5}
for candidate in ${PYTHON:-} "$(command -v python3 || true)" /usr/bin/python3; do
  if [ -n "$candidate" ] && "$candidate" -c "import distributed, pandas" >/dev/null 2>&1; then
    python=$candidate
    break
  fi
done
if [ -z "${python:-}" ]; then
  echo "| vs_m11 figures | no python3 with python3-distributed and python3-pandas | | - |"
  exit 0
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/m11pybench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
echo "== vs_m11 against m11view with $python (median of $RUNS)" >&2
"$python" "$(dirname "$0")/python_bench.py" "$BUILD/bin" "$WORK" "$RUNS"
