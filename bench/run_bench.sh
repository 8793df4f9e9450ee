#!/usr/bin/env bash
# Runs every benchmark of the project and prints one table of figures with
# their targets. Usage: bench/run_bench.sh [BUILD_DIR]   (default build-bench)
#
# Documents are generated into a temporary directory that is removed at the
# end. Timings on a shared machine are noisy, so each one is the median of
# several runs. Knobs (environment):
#   BENCH_SIZES  decoder document sizes in MB        (1,16,256)
#   BIG_DOC      the large document for peak memory  (1G)
#   PEER_DOC     the document size for m11view/iconv, the host's share
#                and the views against plain (64M)
#   BATCH_DOC    the size of each of the 64 batch documents (4M)
#   ODT_BATCH_DOC, ODT_BATCH_COUNT  the ODT batch: how many documents
#                of the four kinds, and of what size (16 of 600K)
#   OUTPUT_DOCS  document sizes for the ODT and JSON outputs (1M 64M)
#   RUNS         runs per timed command              (7)
#   BENCH_PARTS  the parts to run, among decoder instructions memory peer
#                views outputs baseline batch odt-batch (all of them;
#                baseline only with BASELINE_M11VIEW)
#   BASELINE_M11VIEW  another m11view (an older build, say): when set, its
#                plain format is timed against this one's, run by run in
#                pairs on the same document (PEER_DOC of prose)
set -euo pipefail

BUILD=${1:-build-bench}
BIN=$BUILD/bin
BENCH_SIZES=${BENCH_SIZES:-1,16,256}
BIG_DOC=${BIG_DOC:-1G}
PEER_DOC=${PEER_DOC:-64M}
BATCH_DOC=${BATCH_DOC:-4M}
ODT_BATCH_DOC=${ODT_BATCH_DOC:-600K}
ODT_BATCH_COUNT=${ODT_BATCH_COUNT:-16}
RUNS=${RUNS:-7}
BENCH_PARTS=${BENCH_PARTS:-decoder instructions memory peer views outputs baseline batch odt-batch}
read -r -a OUTPUT_DOCS <<<"${OUTPUT_DOCS:-1M 64M}"
BASELINE_M11VIEW=${BASELINE_M11VIEW:-}
KINDS=(prose escapes commands office)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/m11bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
TABLE=$WORK/table

row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" >>"$TABLE"; }
note() { echo "== $*" >&2; }

# Wall time of one run of "$@" in seconds, its output thrown away.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Median wall time of RUNS runs of "$@".
median_seconds() {
  local i
  for ((i = 0; i < RUNS; i++)); do seconds "$@"; done | median
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "yes" : "**no**" }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a >= b) ? "yes" : "**no**" }'; }

# m11view --format=plain to /dev/null; the plain format writes standard output.
plain() { "$BIN/m11view" --format=plain "$1"; }

# Peak resident set of one run of "$@", in kB; its output thrown away.
peak_rss_of() {
  /usr/bin/time -v "$@" 2>"$WORK/time.log" >/dev/null
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$WORK/time.log"
}

# Peak resident set of m11view --format=plain on one file, in kB.
peak_rss_kb() { peak_rss_of "$BIN/m11view" --format=plain "$1"; }

# The same with the file coming through a pipe, which m11view cannot read
# in place (only m11view is measured, not cat).
piped_peak_rss_kb() { cat "$1" | peak_rss_of "$BIN/m11view" --format=plain -; }

load() { cut -d' ' -f1 /proc/loadavg; }

machine() {
  local cpu
  cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  echo "Machine: $(nproc) cores, ${cpu:-unknown CPU}, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) memory; load average $START_LOAD at the start; $(date -u +%Y-%m-%d)"
}

decoder() {
  note "decoder and floor over documents of ${BENCH_SIZES} MB (Google Benchmark, median of 5)"
  "$BIN/m11bench" --sizes="$BENCH_SIZES" --benchmark_color=false --tsv="$WORK/decoder.tsv" \
    >"$WORK/decoder.log" 2>&1 || { cat "$WORK/decoder.log" >&2; exit 1; }
  local kind size dec flo r ns
  while IFS=$'\t' read -r kind size dec flo r ns; do
    row "decoder, $kind, $size MB: time / floor time ($dec vs $flo MB/s)" "$r" "≤ 1.5" "$(at_most "$r" 1.5)"
  done <"$WORK/decoder.tsv"
  local first last
  for kind in "${KINDS[@]}"; do
    first=$(awk -F'\t' -v k="$kind" '$1 == k { print $6; exit }' "$WORK/decoder.tsv")
    last=$(awk -F'\t' -v k="$kind" '$1 == k { v = $6 } END { print v }' "$WORK/decoder.tsv")
    row "decoder, $kind: ns per byte, smallest → largest document" "$first → $last ($(ratio "$last" "$first")×)" "flat" \
      "$(awk -v a="$first" -v b="$last" 'BEGIN { print (b <= a * 1.15) ? "yes" : "**no**" }')"
  done
}

# Instructions of one decode (or floor read) of a 4 MB document, counted by
# callgrind: unlike times, these repeat exactly on a busy machine.
instructions_of() {
  valgrind --tool=callgrind --toggle-collect=m11countRun --callgrind-out-file="$WORK/callgrind.out" \
    "$BIN/m11count" "$1" "$2" 4 2>&1 | awk '/Collected/ { print $4 }'
}

instructions() {
  if ! command -v valgrind >/dev/null; then
    row "decoder instructions / floor instructions" "valgrind not installed" "" "-"
    return
  fi
  note "instruction counts of decoder and floor (callgrind, 4 MB documents)"
  local kind d f
  for kind in "${KINDS[@]}"; do
    d=$(instructions_of decode "$kind")
    f=$(instructions_of floor "$kind")
    row "decoder, $kind, 4 MB: instructions / floor instructions (callgrind)" "$(ratio "$d" "$f")" "(time is the target)" ""
  done
}

memory() {
  note "peak memory of m11view --format=plain at 1M and $BIG_DOC"
  "$BIN/m11gen" prose 1M 1 "$WORK/small.m11"
  "$BIN/m11gen" prose "$BIG_DOC" 1 "$WORK/big.m11"
  local small big diff
  small=$(peak_rss_kb "$WORK/small.m11")
  big=$(peak_rss_kb "$WORK/big.m11")
  diff=$((big - small))
  row "m11view --format=plain peak RSS, 1 MB → $BIG_DOC document" "$small kB → $big kB ($diff kB)" "≤ 1024 kB more" \
    "$(at_most "$diff" 1024)"
  small=$(piped_peak_rss_kb "$WORK/small.m11")
  big=$(piped_peak_rss_kb "$WORK/big.m11")
  rm -f "$WORK/big.m11"
  diff=$((big - small))
  row "m11view --format=plain - peak RSS, piped, 1 MB → $BIG_DOC document" "$small kB → $big kB ($diff kB)" \
    "≤ 1024 kB more" "$(at_most "$diff" 1024)"
}

peer() {
  note "m11view --format=plain against iconv on $PEER_DOC documents (median of $RUNS)"
  local kind file view conv r
  for kind in "${KINDS[@]}"; do
    file=$WORK/peer-$kind.m11
    "$BIN/m11gen" "$kind" "$PEER_DOC" 2 "$file"
    plain "$file" >/dev/null  # warm the page cache for both
    view=$(median_seconds plain "$file")
    conv=$(median_seconds iconv -f CP437 -t UTF-8 "$file")
    r=$(ratio "$view" "$conv")
    # The target is set on prose; the other kinds show what their codes
    # cost beyond it.
    if [ "$kind" = prose ]; then
      row "m11view --format=plain / iconv, $kind $PEER_DOC (${view} s vs ${conv} s)" "$r" "≤ 1.25" "$(at_most "$r" 1.25)"
    else
      row "m11view --format=plain / iconv, $kind $PEER_DOC (${view} s vs ${conv} s)" "$r" "" ""
    fi
    rm -f "$file"
  done
}

# The host's share of the plain view's time and the other views against
# the plain one, all on the same prose document of PEER_DOC, one after the
# other (median of RUNS each). The host's share is what m11view --format=plain
# takes beyond m11decode, which reads the file through the library the same
# way (same loading, BlockFile and driver) with routines that do nothing:
# the document reader, the view and the writing, per byte of the document;
# the median of RUNS differences of runs made in pairs.
views() {
  note "host share and text, html, json against plain on prose $PEER_DOC (median of $RUNS)"
  local file=$WORK/views.m11 bytes plain_s decode_s share format t r limit
  "$BIN/m11gen" prose "$PEER_DOC" 2 "$file"
  bytes=$(stat -c %s "$file")
  plain "$file" >/dev/null  # warm the page cache
  plain_s=$(median_seconds plain "$file")
  if [ -x "$BIN/m11decode" ]; then
    # In pairs, one run of each after the other, so that a drift of the
    # machine's speed moves both sides of a difference alike.
    local i p d decodes=() diffs=()
    for ((i = 0; i < RUNS; i++)); do
      p=$(seconds plain "$file")
      d=$(seconds "$BIN/m11decode" "$file")
      decodes+=("$d")
      diffs+=("$(awk -v p="$p" -v d="$d" 'BEGIN { printf "%.6f", p - d }')")
    done
    decode_s=$(printf '%s\n' "${decodes[@]}" | median)
    share=$(printf '%s\n' "${diffs[@]}" | median | awk -v b="$bytes" '{ printf "%.2f", $1 * 1e9 / b }')
    row "m11view host share, prose $PEER_DOC: median of $RUNS paired (plain − decode only) / bytes (${plain_s} s, ${decode_s} s)" \
      "$share ns/byte" "≤ 0.5" "$(at_most "$share" 0.5)"
  else
    row "m11view host share" "m11decode not built in $BIN" "≤ 0.5" "-"
  fi
  for format in text html json; do
    limit=2
    if [ "$format" = json ]; then limit=3; fi
    t=$(median_seconds "$BIN/m11view" --format=$format "$file")
    r=$(ratio "$t" "$plain_s")
    row "m11view --format=$format / --format=plain, prose $PEER_DOC (${t} s vs ${plain_s} s)" "$r" \
      "≤ $limit" "$(at_most "$r" "$limit")"
  done
  rm -f "$file"
}

megabytes_per_second() {
  awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.1f", bytes / 1e6 / s }'
}

# MB/s (median of RUNS) and peak memory of the ODT and JSON formats on
# prose documents of each size in OUTPUT_DOCS. The ODT package is a file,
# so it goes into a directory as a user's would (each run replaces the
# last), with the size limit raised above the largest document measured;
# JSON goes to standard output, like plain.
outputs() {
  note "m11view --format=odt and --format=json on prose documents of ${OUTPUT_DOCS[*]} (median of $RUNS)"
  local size file bytes format t rss largest=0
  for size in "${OUTPUT_DOCS[@]}"; do
    "$BIN/m11gen" prose "$size" 3 "$WORK/out-$size.m11"
    bytes=$(stat -c %s "$WORK/out-$size.m11")
    if ((bytes > largest)); then largest=$bytes; fi
  done
  local -a args json_rss=()
  for format in odt json; do
    if [ "$format" = odt ]; then
      args=(--format=odt --max-odt-size=$((largest / 1048576 + 1)) -o "$WORK/odt")
    else
      args=(--format=json)
    fi
    for size in "${OUTPUT_DOCS[@]}"; do
      file=$WORK/out-$size.m11
      bytes=$(stat -c %s "$file")
      if ! "$BIN/m11view" "${args[@]}" "$file" >/dev/null 2>"$WORK/$format.err"; then
        row "m11view --format=$format, prose $size" "failed: $(head -c 200 "$WORK/$format.err")" "" "**no**"
        continue
      fi
      t=$(median_seconds "$BIN/m11view" "${args[@]}" "$file")
      rss=$(peak_rss_of "$BIN/m11view" "${args[@]}" "$file")
      row "m11view --format=$format, prose $size: MB/s (${t} s), peak RSS" \
        "$(megabytes_per_second "$bytes" "$t") MB/s, $rss kB" "" ""
      if [ "$format" = json ]; then json_rss+=("$rss"); fi
    done
  done
  # JSON is written as the document is read: its memory stays flat.
  if ((${#json_rss[@]} >= 2)); then
    local first=${json_rss[0]} last=${json_rss[${#json_rss[@]} - 1]}
    row "m11view --format=json peak RSS, prose ${OUTPUT_DOCS[0]} → ${OUTPUT_DOCS[${#OUTPUT_DOCS[@]} - 1]}" \
      "$first kB → $last kB ($((last - first)) kB)" "≤ 1024 kB more" "$(at_most "$((last - first))" 1024)"
  fi
  rm -rf "$WORK"/out-*.m11 "$WORK/odt"
}

# Like seconds, but a run that fails is an error rather than a figure.
checked_seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null || { echo "run_bench.sh: failed: $*" >&2; return 1; }
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

# This m11view's plain format against BASELINE_M11VIEW's on the same prose
# document, in RUNS pairs run one after the other (this, baseline, this,
# baseline ...), so that a machine whose speed drifts moves both sides of
# a pair alike. The figure is the median of the pairs' time ratios.
baseline() {
  note "m11view --format=plain against $BASELINE_M11VIEW on prose $PEER_DOC ($RUNS pairs)"
  local file=$WORK/baseline.m11 i new old ratios=() r low high
  "$BIN/m11gen" prose "$PEER_DOC" 2 "$file"
  "$BIN/m11view" --format=plain "$file" >/dev/null
  "$BASELINE_M11VIEW" --format=plain "$file" >/dev/null
  for ((i = 0; i < RUNS; i++)); do
    new=$(checked_seconds "$BIN/m11view" --format=plain "$file")
    old=$(checked_seconds "$BASELINE_M11VIEW" --format=plain "$file")
    ratios+=("$(awk -v a="$new" -v b="$old" 'BEGIN { printf "%.4f", a / b }')")
  done
  read -r r low high < <(printf '%s\n' "${ratios[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                            printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }')
  row "m11view --format=plain / baseline m11view, prose $PEER_DOC, $RUNS pairs (ratios $low to $high)" \
    "$r" "≤ 1.0" "$(at_most "$r" 1.0)"
  rm -f "$file"
}

# An empty output folder for the next batch run. Emptied outside the timed
# run: removing 64 outputs of 4 MB takes about 40 ms, a fifth of what -j 8
# takes for the whole batch.
fresh_batch_output() {
  rm -rf "$WORK/out"
  mkdir -p "$WORK/out"
}

# Median wall time of RUNS batch runs of m11view -j N ARGS... over the
# documents in $WORK/batch, each into an empty folder.
batch_seconds() {
  local n=$1 i
  shift
  for ((i = 0; i < RUNS; i++)); do
    fresh_batch_output
    checked_seconds "$BIN/m11view" "$@" -j "$n" -o "$WORK/out" "$WORK"/batch/*.m11
  done | median
}

# User plus system CPU seconds of one batch run (N ARGS... as above): what
# the threads cost, whatever else the machine is doing.
batch_cpu() {
  local n=$1
  shift
  fresh_batch_output
  /usr/bin/time -f '%U %S' -o "$WORK/cpu.log" "$BIN/m11view" "$@" -j "$n" -o "$WORK/out" \
    "$WORK"/batch/*.m11
  awk '{ print $1 + $2 }' "$WORK/cpu.log"
}

# Peak resident set in kB of one batch run (N ARGS... as above).
batch_peak_rss_kb() {
  local n=$1
  shift
  fresh_batch_output
  peak_rss_of "$BIN/m11view" "$@" -j "$n" -o "$WORK/out" "$WORK"/batch/*.m11
}

batch() {
  note "m11view -j N -o DIR over 64 documents of $BATCH_DOC (median of $RUNS)"
  mkdir -p "$WORK/batch"
  local i t1 tn n s
  for ((i = 0; i < 64; i++)); do
    "$BIN/m11gen" "${KINDS[i % 3]}" "$BATCH_DOC" "$((100 + i))" "$WORK/batch/doc$i.m11"
  done
  RUNS=1 batch_seconds 1 --format=plain >/dev/null  # warms the page cache with the inputs
  local before
  before=$(load)
  t1=$(batch_seconds 1 --format=plain)
  for n in 2 4 8; do
    tn=$(batch_seconds "$n" --format=plain)
    s=$(ratio "$t1" "$tn")
    if [ "$n" = 8 ]; then
      row "m11view -j 8 speed-up over -j 1 (${t1} s → ${tn} s; load $before before)" "$s×" "≥ 6× with 8 free cores" "$(at_least "$s" 6)"
    else
      row "m11view -j $n speed-up over -j 1 (${t1} s → ${tn} s)" "$s×" "" ""
    fi
  done
  local c1 c8
  c1=$(batch_cpu 1 --format=plain)
  c8=$(batch_cpu 8 --format=plain)
  row "m11view -j 8 CPU time / -j 1 CPU time (${c8} s vs ${c1} s)" "$(ratio "$c8" "$c1")" \
    "≈ 1: threads do not slow each other" ""
  rm -rf "$WORK/batch" "$WORK/out"
}

# The ODT batch: every conversion holds its whole document in memory and
# builds its package at the end, in parallel with the others as far as
# --max-odt-size lets them (the default, 64 MB, holds the whole batch).
# Speed-up of -j 4 and -j 8 over -j 1 (median of RUNS each), the peak
# resident set of each (one run each) and the CPU time of -j 8 against
# -j 1. The documents cycle through the four kinds, whose ODT costs differ
# (escapes the most, prose the least).
odt_batch() {
  note "m11view --format=odt -j N -o DIR over $ODT_BATCH_COUNT documents of $ODT_BATCH_DOC (median of $RUNS)"
  rm -rf "$WORK/batch"
  mkdir -p "$WORK/batch"
  local i t1 tn n before rss c1 c8
  for ((i = 0; i < ODT_BATCH_COUNT; i++)); do
    "$BIN/m11gen" "${KINDS[i % 4]}" "$ODT_BATCH_DOC" "$((200 + i))" "$WORK/batch/doc$i.m11"
  done
  RUNS=1 batch_seconds 1 --format=odt >/dev/null  # warms the page cache with the inputs
  before=$(load)
  t1=$(batch_seconds 1 --format=odt)
  rss=$(batch_peak_rss_kb 1 --format=odt)
  row "m11view --format=odt -j 1, $ODT_BATCH_COUNT × $ODT_BATCH_DOC: wall time, peak RSS" "${t1} s, $rss kB" "" ""
  for n in 4 8; do
    tn=$(batch_seconds "$n" --format=odt)
    rss=$(batch_peak_rss_kb "$n" --format=odt)
    if [ "$n" = 8 ]; then
      row "m11view --format=odt -j 8 speed-up over -j 1 (${t1} s → ${tn} s, peak RSS $rss kB; load $before before)" \
        "$(ratio "$t1" "$tn")×" "≥ 4× with 8 free cores" "$(at_least "$(ratio "$t1" "$tn")" 4)"
    else
      row "m11view --format=odt -j $n speed-up over -j 1 (${t1} s → ${tn} s, peak RSS $rss kB)" \
        "$(ratio "$t1" "$tn")×" "" ""
    fi
  done
  c1=$(batch_cpu 1 --format=odt)
  c8=$(batch_cpu 8 --format=odt)
  row "m11view --format=odt -j 8 CPU time / -j 1 CPU time (${c8} s vs ${c1} s)" "$(ratio "$c8" "$c1")" \
    "≈ 1: threads do not slow each other" ""
  rm -rf "$WORK/batch" "$WORK/out"
}

# True when PART is among BENCH_PARTS.
wanted() { [[ " $BENCH_PARTS " == *" $1 "* ]]; }

: >"$TABLE"
START_LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
if wanted decoder; then decoder; fi
if wanted instructions; then instructions; fi
if [ -x "$BIN/m11view" ]; then
  if wanted memory; then memory; fi
  if wanted peer; then
    if command -v iconv >/dev/null; then peer; else row "m11view / iconv" "iconv not installed" "≤ 1.25" "-"; fi
  fi
  if wanted views; then views; fi
  if wanted outputs; then outputs; fi
  if wanted baseline && [ -n "$BASELINE_M11VIEW" ]; then baseline; fi
  if wanted batch; then batch; fi
  if wanted odt-batch; then odt_batch; fi
else
  row "m11view figures" "m11view not built in $BIN" "" "-"
fi

echo
machine
echo
echo "| Measure | Figure | Target | Met |"
echo "|---|---|---|---|"
cat "$TABLE"
