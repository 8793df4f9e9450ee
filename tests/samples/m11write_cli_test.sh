#!/bin/sh
# m11write as a command: output names, standard input and output, and the
# errors a user meets.
#   m11write_cli_test.sh M11WRITE WORK_DIR
set -u
writer=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# expect STATUS STDERR_TEXT -- COMMAND...: the exit status and a part of
# what it says on standard error.
expect() {
  status=$1 message=$2
  shift 3
  "$@" > out.txt 2> err.txt
  got=$?
  [ "$got" -eq "$status" ] || fail "$* exited with $got, not $status"
  grep -qF -- "$message" err.txt || fail "$* said '$(cat err.txt)', not '$message'"
}

printf 'Hello\n' > letter.m11src
"$writer" letter.m11src || fail "m11write letter.m11src"
[ -s letter.m11 ] || fail "no letter.m11 beside letter.m11src"
printf 'Hello\n' | "$writer" - > stdin.m11 || fail "m11write -"
cmp -s stdin.m11 letter.m11 || fail "standard input and a file give different documents"
"$writer" -o named.m11 letter.m11src && cmp -s named.m11 letter.m11 || fail "-o named.m11"

expect 2 "unknown option --bogus" -- "$writer" --bogus letter.m11src
expect 2 "usage: m11write" -- "$writer"
expect 2 "-o needs a file name" -- "$writer" letter.m11src -o
expect 1 "missing.m11src: cannot read it" -- "$writer" missing.m11src
expect 1 "would overwrite the source" -- "$writer" -o letter.m11src letter.m11src
printf 'fine\n{nope}\n' > bad.m11src
expect 1 "bad.m11src: line 2: unknown markup {nope}" -- "$writer" bad.m11src
[ ! -e bad.m11 ] || fail "a source with a mistake left bad.m11 behind"
mkdir dir.m11
expect 1 "dir.m11: cannot write it" -- "$writer" -o dir.m11 letter.m11src
"$writer" --help | grep -q "^usage: m11write" || fail "--help shows no usage"

[ $failures -eq 0 ] || exit 1
echo "m11write behaves as a command should"
