#!/usr/bin/env bash
# Builds every fuzz target the way a continuous fuzzing service builds a
# project (the OSS-Fuzz conventions), into $OUT:
#
#   $OUT/TARGET_fuzzer                the target
#   $OUT/TARGET_fuzzer_seed_corpus.zip its seeds (fuzz/corpus/, the samples)
#   $OUT/TARGET_fuzzer.dict           its dictionary, where it has one
#
# from the usual variables: CC, CXX, CFLAGS, CXXFLAGS (the service's
# sanitizer and coverage flags, e.g. -fsanitize=address,fuzzer-no-link),
# LIB_FUZZING_ENGINE (the engine to link, e.g. -fsanitize=fuzzer), WORK
# (a scratch directory for the build) and OUT. The project is found
# relative to this script, so it works wherever the service checked it out
# under $SRC. Nothing zipped is kept in the tree.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
: "${OUT:?the directory for the targets}"
: "${WORK:?a scratch directory for the build}"
CC=${CC:-clang}
CXX=${CXX:-clang++}
LIB_FUZZING_ENGINE=${LIB_FUZZING_ENGINE:--fsanitize=fuzzer}

build="$WORK/vs_m11-fuzz"
CC="$CC" CXX="$CXX" CFLAGS="${CFLAGS:-}" CXXFLAGS="${CXXFLAGS:-}" \
  cmake -S "$project" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVS_M11_BUILD_FUZZ=ON -DVS_M11_BUILD_TESTS=OFF -DVS_M11_BUILD_HOST=OFF \
  -DVS_M11_FUZZ_ENGINE="$LIB_FUZZING_ENGINE"
# The targets and what they read, as fuzz/run_fuzzers.sh runs them: the
# targets that read documents start from the document seeds and the
# samples too.
targets=(document char_file decode pages plain_json odt)

# Only the targets: the shared library is linked with no undefined symbol
# left, which the sanitizer flags of CFLAGS, whose runtimes come with an
# executable, would break.
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzzer}"
reads_documents() { [ "$1" != char_file ]; }

# Zips the files of the given directories under names of their contents
# (identical seeds from two places are one), with zip, else Python's.
zip_seeds() {
  local archive=$1
  shift
  local staging="$WORK/seeds/$(basename "$archive" .zip)"
  rm -rf "$staging" "$archive"
  mkdir -p "$staging"
  local dir file
  for dir in "$@"; do
    [ -d "$dir" ] || continue
    for file in "$dir"/*; do
      [ -f "$file" ] && cp "$file" "$staging/$(sha1sum "$file" | cut -d' ' -f1)"
    done
  done
  if command -v zip >/dev/null; then
    (cd "$staging" && zip -q -r "$archive" .)
  else
    python3 -c 'import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(sys.argv[2])):
        z.write(os.path.join(sys.argv[2], name), name)' "$archive" "$staging"
  fi
}

mkdir -p "$OUT"
out=$(cd "$OUT" && pwd)
for target in "${targets[@]}"; do
  name=${target}_fuzzer
  cp "$build/bin/$name" "$out/$name"
  seeds=("$project/fuzz/corpus/$target")
  if reads_documents "$target"; then seeds+=("$project/fuzz/corpus/document" "$project/samples"); fi
  zip_seeds "$out/${name}_seed_corpus.zip" "${seeds[@]}"
  if [ -f "$project/fuzz/$target.dict" ]; then
    cp "$project/fuzz/$target.dict" "$out/$name.dict"
  elif reads_documents "$target"; then
    cp "$project/fuzz/document.dict" "$out/$name.dict"
  fi
done
echo "fuzz/build.sh: ${#targets[@]} targets in $out"
