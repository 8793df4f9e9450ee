#!/bin/sh
# Opens a sample's HTML page in headless Chromium and checks that the page
# the browser built holds every word of the sample's plain text.
#   browser_test.sh M11VIEW FILTER SAMPLE WORK_DIR
# Exit status 77 (reported as skipped) when no Chromium is installed.
set -uf  # no globbing: the words of a document are not file patterns
m11view=$1 filter=$2 sample=$3 work=$4

browser=
for candidate in chromium chromium-browser google-chrome; do
  if command -v "$candidate" >/dev/null 2>&1; then browser=$candidate; break; fi
done
if [ -z "$browser" ]; then
  echo "SKIPPED: no Chromium on PATH (Debian: apt-get install chromium; .ci/run installs it)"
  exit 77
fi

name=$(basename "$sample" .m11)
rm -rf "$work" && mkdir -p "$work" || exit 1
"$m11view" --filter="$filter" --format=html "$sample" > "$work/$name.html" || exit 1
"$m11view" --filter="$filter" --format=plain "$sample" > "$work/$name.plain" || exit 1

# The sandbox cannot start as root; everyone else keeps it.
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
timeout 120 "$browser" --headless $sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --dump-dom "file://$work/$name.html" \
  > "$work/dom.html" 2> "$work/browser.log"
status=$?
if [ $status -ne 0 ] || [ ! -s "$work/dom.html" ]; then
  echo "FAILED: $browser ended with status $status and dumped no page:"
  cat "$work/browser.log"
  exit 1
fi

# The text of the body as the browser holds it: tags dropped, the entities
# that a serialised DOM uses turned back into characters. Words are compared
# between any kind of space (a non-breaking one too) and form feeds, and
# punctuation: the plain text closes a full stop up to its word where a
# field stood between them, which the page shows.
nbsp=$(printf '\302\240')
sed -n '/<body/,$p' "$work/dom.html" | sed -e 's/<[^>]*>//g' \
  -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&#39;/'/g" \
  -e 's/&nbsp;/ /g' -e "s/$nbsp/ /g" -e 's/&amp;/\&/g' > "$work/dom.txt"
sed -e "s/$nbsp/ /g" "$work/$name.plain" | tr '\f\v[:punct:]' ' ' > "$work/words.txt"

missing=0
for word in $(cat "$work/words.txt"); do
  if ! grep -qF -- "$word" "$work/dom.txt"; then
    echo "missing from the rendered page: $word"
    missing=$((missing + 1))
  fi
done
words=$(wc -w < "$work/words.txt")
if [ "$words" -eq 0 ]; then
  echo "FAILED: the plain text of $sample holds no words"
  exit 1
fi
[ $missing -eq 0 ] || { echo "FAILED: $missing of $words words are missing"; exit 1; }
echo "$browser rendered all $words words of $name"
