#!/bin/sh
# Writes the expected m11view output of every sample in every format:
#   make_goldens.sh M11VIEW SAMPLES_DIR GOLDEN_DIR
# m11view runs inside SAMPLES_DIR on the bare file name, as the golden test
# does, so that no path of this machine ends up in a golden file.
set -eu
m11view=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
samples=$2
golden=$(mkdir -p "$3" && cd "$3" && pwd)
cd "$samples"
for sample in *.m11; do
  name=${sample%.m11}
  for format in trace plain text html; do
    "$m11view" --format=$format "$sample" > "$golden/$name.$format"
  done
  echo "$golden/$name.{trace,plain,text,html}"
done
