#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS, side by side, then
# prints the executions each one ran.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [CORPUS_ROOT [JOBS]]
#
# Each target starts from its committed seeds (fuzz/corpus/<target>, and
# for the targets that read documents fuzz/corpus/document and the
# samples) and keeps what it finds in CORPUS_ROOT/<target> (default:
# BUILD_DIR/corpus). A crashing input lands in BUILD_DIR/artifacts/.
#
# Without JOBS every target is one process (the short run of `make fuzz`).
# With JOBS the cores are shared out among the targets and each runs as
# libFuzzer's fork mode over its share (the long run of `make fuzz-long`);
# there a crash, a timeout or running out of memory is kept in artifacts/
# and the target goes on, so that one fault does not end a long campaign.
#
# The first sanitizer report or failed check ends a target of the short
# run; any fault fails the script.
set -uo pipefail
build=${1:?build directory}
seconds=${2:?seconds per target}
cd "$(dirname "$0")/.."
corpus_root=${3:-$build/corpus}
jobs=${4:-}

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

targets=(document char_file decode pages plain_json odt)
mkdir -p "$build/logs" "$build/artifacts"
touch "$build/logs/.started"

# The seeds of a target, besides the corpus it grows.
seeds_of() {
  local target=$1
  [ -d "fuzz/corpus/$target" ] && echo "fuzz/corpus/$target"
  case $target in
    decode | pages | plain_json | odt) echo fuzz/corpus/document ;;
  esac
  # Samples are raw documents: the document target reads their last 16
  # bytes as its control block, the view targets their last 2.
  if [ "$target" != char_file ] && compgen -G "samples/*.m11" >/dev/null; then echo samples; fi
}

# The dictionary of a target: its own, or the document pieces for the
# targets that read documents.
dict_of() {
  local target=$1
  if [ -f "fuzz/$target.dict" ]; then
    echo "fuzz/$target.dict"
  elif [ "$target" != char_file ] && [ -f fuzz/document.dict ]; then
    echo fuzz/document.dict
  fi
}

# The share of JOBS for the target at `index`: an even split, the
# remainder to the last targets, the view targets, which run the fewest
# inputs a second.
share_of() {
  local index=$1 count=${#targets[@]}
  local share=$((jobs / count))
  [ "$index" -ge $((count - jobs % count)) ] && share=$((share + 1))
  [ "$share" -lt 1 ] && share=1
  echo "$share"
}

pids=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  mkdir -p "$corpus_root/$target"
  mapfile -t seeds < <(seeds_of "$target")
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=20000
           -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-")
  dict=$(dict_of "$target")
  [ -n "$dict" ] && options+=(-dict="$dict")
  [ -n "$jobs" ] && options+=(-fork="$(share_of "$i")" -ignore_crashes=1 -ignore_timeouts=1
                               -ignore_ooms=1)
  "$build/bin/${target}_fuzzer" "${options[@]}" "$corpus_root/$target" "${seeds[@]}" \
    >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

# Executions and their rate from a target's log: the final statistics of
# a single process, or the last progress line of fork mode.
executions_of() {
  local log=$1 runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ -z "$runs" ]; then
    runs=$(grep -aoE '^#[0-9]+:' "$log" | tail -1 | tr -d '#:')
  fi
  rate=$(grep -aoE 'exec/s:? [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$')
  echo "${runs:-?} executions (last rate ${rate:-?}/s)"
}

# The faults a target has kept since the run began.
faults_of() {
  find "$build/artifacts" -maxdepth 1 -name "$1-*" -newer "$build/logs/.started" | wc -l
}

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}" && [ "$(faults_of "$target")" -eq 0 ]; then
    echo "fuzz $target: $(executions_of "$build/logs/$target.log") in ${seconds} s, no fault"
  else
    status=1
    echo "fuzz $target: FAILED, $(faults_of "$target") fault(s) kept (log: $build/logs/$target.log)"
    grep -aE 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "$build/logs/$target.log" | head -20
  fi
done
exit $status
