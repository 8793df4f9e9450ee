#!/usr/bin/env bash
# Runs every input of the given corpus directories once through the
# coverage build of the fuzz targets and prints the line coverage of the
# library's sources (filter/) that they reach.
#
#   fuzz/coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT...
#
# Each CORPUS_ROOT holds one directory per target (document/, char_file/).
set -euo pipefail
build=${1:?coverage build directory}
shift
cd "$(dirname "$0")/.."
profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in document char_file; do
  dirs=()
  for root in "$@"; do [ -d "$root/$target" ] && dirs+=("$root/$target"); done
  [ "$target" = document ] && compgen -G "samples/*.m11" >/dev/null && dirs+=(samples)
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" \
    "$build/bin/${target}_fuzzer" -runs=0 "${dirs[@]}" >"$profiles/$target.log" 2>&1
  objects+=(-object "$build/bin/${target}_fuzzer")
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
llvm-cov report "${objects[@]:1}" -instr-profile="$profiles/all.profdata" \
  "$PWD/filter"
