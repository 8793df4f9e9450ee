#!/usr/bin/env bash
# Runs every input of the given corpus directories once through the
# coverage build of the fuzz targets and prints the line coverage of the
# library's sources (filter/) and of m11view's (host/) that they reach.
#
#   fuzz/coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT...
#
# Each CORPUS_ROOT holds one directory per target (document/, char_file/,
# decode/, pages/, plain_json/, odt/); the targets that read documents
# also run the document seeds and the samples.
set -euo pipefail
build=${1:?coverage build directory}
shift
cd "$(dirname "$0")/.."
profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in document char_file decode pages plain_json odt; do
  dirs=()
  for root in "$@"; do [ -d "$root/$target" ] && dirs+=("$root/$target"); done
  if [ "$target" != char_file ]; then
    for root in "$@"; do [ "$target" != document ] && [ -d "$root/document" ] && dirs+=("$root/document"); done
    compgen -G "samples/*.m11" >/dev/null && dirs+=(samples)
  fi
  [ ${#dirs[@]} -gt 0 ] || continue
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" \
    "$build/bin/${target}_fuzzer" -runs=0 "${dirs[@]}" >"$profiles/$target.log" 2>&1
  objects+=(-object "$build/bin/${target}_fuzzer")
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
# One report for each: the totals of the library and of m11view apart.
for sources in filter host; do
  llvm-cov report "${objects[@]:1}" -instr-profile="$profiles/all.profdata" "$PWD/$sources"
done
