#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks check_invariant --exact itself: it must pass an input of
# fuzz/regression beside its own .expected file, and reject the same input
# beside each .expected file made wrong in one way below (a wrong status, a
# wrong stdout of the same length, a wrong diagnostic) and beside none.
# The wrong files are written here, from the real one, in a scratch folder,
# so that nothing wrong lies in fuzz/regression for the replay to meet.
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
[ "$failures" -eq 0 ]
