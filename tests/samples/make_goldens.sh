#!/bin/sh
# Writes the expected m11view output of every sample in every format:
#   make_goldens.sh M11VIEW FILTER SAMPLES_DIR GOLDEN_DIR
# m11view runs inside SAMPLES_DIR on the bare file name, as the golden test
# does, so that no path of this machine ends up in a golden file.
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
m11view=$(absolute "$1")
filter=$(absolute "$2")
samples=$3
golden=$(mkdir -p "$4" && cd "$4" && pwd)
cd "$samples"
for sample in *.m11; do
  name=${sample%.m11}
  for format in trace plain text html; do
    "$m11view" --filter="$filter" --format=$format "$sample" > "$golden/$name.$format"
  done
  echo "$golden/$name.{trace,plain,text,html}"
done
