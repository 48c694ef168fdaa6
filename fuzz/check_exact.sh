#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks check_invariant itself. With --exact, it must pass an input of
# fuzz/regression beside its own .expected file, and reject the same input
# beside each .expected file made wrong in one way below (a wrong status, a
# wrong stdout of the same length, a wrong diagnostic) and beside none.
# The wrong files are written here, from the real one, in a scratch folder,
# so that nothing wrong lies in fuzz/regression for the replay to meet.
# Its invariant: it must fail an empty folder as its only input, and pass
# a stand-in for markpeek that lists points or prints one report, but fail
# each stand-in below that breaks the invariant in one way.
#   check_exact.sh CHECK_INVARIANT MARKPEEK REGRESSION_DIR
# CTest runs it as the test check_invariant_exact (fuzz/CMakeLists.txt).
set -eu
checker=$1 tool=$2 regression=$3
# Fails with a listed line and a diagnostic, so that each part can be wrong.
input=count-top-bit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# check CASE EDIT WANT: runs the checker on the input beside its .expected
# file edited by the sed script EDIT ("none" for no file), and wants status
# WANT with one input counted as passed (0) or failed (1).
check() {
  dir=$work/$1
  mkdir "$dir"
  cp "$regression/$input.wav" "$dir/"
  if [ "$2" != none ]; then
    sed "$2" "$regression/$input.expected" >"$dir/$input.expected"
    # An edit that no longer matches the real file would test nothing.
    if [ "$3" -ne 0 ] && cmp -s "$regression/$input.expected" "$dir/$input.expected"; then
      echo "FAIL $1: the edit leaves $input.expected as it is; change its edit in fuzz/check_exact.sh: $2"
      failures=$((failures + 1))
      return
    fi
  fi
  status=0
  "$checker" "$tool" --exact "$dir" >"$dir.log" 2>&1 || status=$?
  if [ "$3" -eq 0 ]; then want="1 passed, 0 failed"; else want="0 passed, 1 failed"; fi
  if [ "$status" -eq "$3" ] && [ "$(tail -n 1 "$dir.log")" = "$want" ]; then
    echo "ok   $1: status $status, $want"
  else
    echo "FAIL $1: status $status, wanted $3 and \"$want\"; it printed:"
    cat "$dir.log"
    failures=$((failures + 1))
  fi
}

check "its own .expected" "" 0
check "a wrong status" 's/^status 1$/status 0/' 1
check "a wrong stdout of the same length" 's/^1: 0$/1: 1/' 1
check "a wrong diagnostic" 's/: cue chunk holds fewer cue points than its count$/: cue chunk too short/' 1
check "no .expected" none 1

# expect CASE STATUS LAST ARG...: runs the checker with ARG... and wants
# status STATUS and the last line LAST.
expect() {
  name=$1 want=$2 last=$3
  shift 3
  log=$work/$(printf '%s' "$name" | tr -c 'a-z0-9' -).log
  status=0
  "$checker" "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq "$want" ] && [ "$(tail -n 1 "$log")" = "$last" ]; then
    echo "ok   $name: status $status, $last"
  else
    echo "FAIL $name: status $status, wanted $want and \"$last\"; it printed:"
    cat "$log"
    failures=$((failures + 1))
  fi
}

# Nothing to replay is no pass: a campaign that kept no input, or a wrong
# folder, must not look like a clean run.
mkdir "$work/empty"
expect "an empty folder" 1 "0 passed, 0 failed" "$tool" "$work/empty"

# stand_in CASE STATUS OUT ERR WANT: runs the checker on one input with a
# stand-in for markpeek that prints OUT and ERR (with printf's backslash
# escapes) and exits STATUS, and wants status WANT with the input counted
# as passed (0) or failed (1).
report='markpeek.cpp:123:main: cue chunk too short\n'
stand_in() {
  dir=$work/stand-in-$(printf '%s' "$1" | tr -c 'a-z0-9' -)
  mkdir "$dir"
  printf %b "$3" >"$dir/out"
  printf %b "$4" >"$dir/err"
  printf '#!/bin/sh\ncat "%s/out"\ncat "%s/err" >&2\nexit %s\n' "$dir" "$dir" "$2" >"$dir/markpeek"
  chmod +x "$dir/markpeek"
  : >"$dir/input.wav"
  if [ "$5" -eq 0 ]; then last="1 passed, 0 failed"; else last="0 passed, 1 failed"; fi
  expect "$1" "$5" "$last" "$dir/markpeek" "$dir/input.wav"
}

stand_in "a listing" 0 '1: 0\n-2: 4294967295\n' '' 0
stand_in "points, then one report" 1 '1: 0\n' "$report" 0
stand_in "a report and a stray second line" 1 '' "${report}more\n" 1
stand_in "stdout not ending in a newline" 0 '1: 0' '' 1
stand_in "exit 0 with stderr" 0 '1: 0\n' "$report" 1
stand_in "a stdout line that is no cue point" 0 '1: 0\nid 2\n' '' 1
stand_in "exit 1 with nothing on stderr" 1 '' '' 1
stand_in "a report from no source file of markpeek" 1 '' 'other.cpp:12:main: cue chunk too short\n' 1
stand_in "status 2 with a report" 2 '' "$report" 1
[ "$failures" -eq 0 ]
