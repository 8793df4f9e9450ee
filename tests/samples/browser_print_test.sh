#!/bin/sh
# Prints a document's HTML page to PDF with headless Chromium and checks it
# against the text view: as many pages as the text view has sheets, a page
# without text only where the text view's sheet has none, and every word of
# the text view in the PDF.
#   browser_print_test.sh M11VIEW FILTER DOCUMENT WORK_DIR
# DOCUMENT is a .m11 file, or a .m11src source that m11write (found beside
# m11view) turns into one. Exit status 77 (skipped) without Chromium or
# poppler-utils.
set -uf
m11view=$1 filter=$2 document=$3 work=$4

browser=
for candidate in chromium chromium-browser google-chrome; do
  if command -v "$candidate" >/dev/null 2>&1; then browser=$candidate; break; fi
done
if [ -z "$browser" ]; then
  echo "SKIPPED: no Chromium on PATH (Debian: apt-get install chromium; .ci/run installs it)"
  exit 77
fi
for tool in pdfinfo pdftotext; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "SKIPPED: no $tool (Debian: apt-get install poppler-utils; .ci/run installs it)"
    exit 77
  fi
done

rm -rf "$work" && mkdir -p "$work" || exit 1
name=$(basename "$document")
name=${name%.*}
sample=$document
case $document in
  *.m11src)
    sample=$work/$name.m11
    "$(dirname "$m11view")/m11write" -o "$sample" "$document" || exit 1 ;;
esac
"$m11view" --filter="$filter" --format=html "$sample" > "$work/$name.html" || exit 1
"$m11view" --filter="$filter" "$sample" > "$work/$name.txt" || exit 1

sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
timeout 120 "$browser" --headless $sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --no-pdf-header-footer --print-to-pdf="$work/$name.pdf" \
  "file://$work/$name.html" > "$work/browser.log" 2>&1
if [ ! -s "$work/$name.pdf" ]; then
  echo "FAILED: $browser printed no PDF:"
  cat "$work/browser.log"
  exit 1
fi

# The text view's sheets: one more than its form feeds.
sheets=$(($(tr -cd '\f' < "$work/$name.txt" | wc -c) + 1))
pages=$(pdfinfo "$work/$name.pdf" | sed -n 's/^Pages: *//p')
status=0
if [ "$pages" != "$sheets" ]; then
  echo "FAILED: the PDF has $pages pages, the text view $sheets sheets"
  status=1
fi

# Page by page: blank in the PDF only where the sheet is blank.
i=1
while [ $i -le "$sheets" ] && [ $i -le "${pages:-0}" ]; do
  sheet_words=$(awk -v n=$i 'BEGIN { RS = "\f" } NR == n' "$work/$name.txt" | wc -w)
  page_words=$(pdftotext -f $i -l $i "$work/$name.pdf" - | wc -w)
  if [ "$page_words" -eq 0 ] && [ "$sheet_words" -ne 0 ]; then
    echo "FAILED: page $i of the PDF is blank, sheet $i of the text view is not"
    status=1
  fi
  i=$((i + 1))
done

# Every word of the text view, between spaces of any kind.
pdftotext "$work/$name.pdf" "$work/pdf.txt"
nbsp=$(printf '\302\240')
tr -d ' \n' < "$work/pdf.txt" | sed -e "s/$nbsp//g" > "$work/pdf.joined"
missing=0
for word in $(sed -e "s/$nbsp/ /g" "$work/$name.txt" | tr '\f\v' '  '); do
  if ! grep -qF -- "$word" "$work/pdf.joined"; then
    echo "missing from the PDF: $word"
    missing=$((missing + 1))
  fi
done
[ $missing -eq 0 ] || { echo "FAILED: $missing words of the text view are missing"; status=1; }
[ $status -eq 0 ] && echo "$browser printed $name as the text view's $sheets pages"
exit $status
