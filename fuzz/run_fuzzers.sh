#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, side by side (one
# process per target), then prints the executions each one ran.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS
#
# Each target starts from its committed seeds (fuzz/corpus/<target>) and
# the samples, and keeps what it finds in BUILD_DIR/corpus/<target>; a
# crashing input lands in BUILD_DIR/artifacts/. The first sanitizer report
# or failed check ends a target, and the script then fails.
set -uo pipefail
build=${1:?build directory}
seconds=${2:?seconds per target}
cd "$(dirname "$0")/.."

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

targets=(document char_file)
mkdir -p "$build/logs" "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  seeds=("fuzz/corpus/$target")
  # Samples are raw documents: the document target reads their last 16
  # bytes as its control block.
  if [ "$target" = document ] && compgen -G "samples/*.m11" >/dev/null; then seeds+=(samples); fi
  options=()
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  "$build/bin/${target}_fuzzer" "$build/corpus/$target" "${seeds[@]}" "${options[@]}" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=20000 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log")
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no fault"
  else
    status=1
    echo "fuzz $target: FAILED (log: $build/logs/$target.log)"
    grep -E 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "$build/logs/$target.log" | head -20
  fi
done
exit $status
