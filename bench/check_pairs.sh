#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the benchmarks' timer, bench/pairs.c: check_pairs.sh PAIRS_C DIR
# builds it into DIR with the C compiler ($CC, or cc; status 77, a skip,
# when there is none) and checks that it runs the two commands in turn,
# warm-up pairs first, with a line of two times per timed pair; that a
# status other than 0 from either command stops it with status 1 unless
# --any-status is given; and that a command killed by a signal stops it
# either way.
set -u
cc=${CC:-cc}
command -v "$cc" >/dev/null 2>&1 || { echo "check_pairs: no C compiler ($cc); skipped"; exit 77; }
dir=$2
mkdir -p "$dir" || exit 1
pairs=$dir/pairs
"$cc" -O2 -o "$pairs" "$1" || exit 1
log=$dir/pairs.log
failures=0

# check WANTED_STATUS WANTED_LINES ARGS...: runs pairs with ARGS and
# checks its status and how many lines of two whole numbers it printed.
check() {
  wanted_status=$1
  wanted_lines=$2
  shift 2
  "$pairs" "$@" >"$dir/out.txt" 2>"$dir/err.txt"
  status=$?
  lines=$(grep -cE '^[0-9]+ [0-9]+$' "$dir/out.txt")
  all=$(wc -l <"$dir/out.txt")
  if [ "$status" -ne "$wanted_status" ] || [ "$lines" -ne "$wanted_lines" ] || [ "$all" -ne "$lines" ]; then
    echo "check_pairs: pairs $*: status $status and $lines lines of times ($all in all);" \
      "wanted status $wanted_status and $wanted_lines lines"
    sed 's/^/  stderr: /' "$dir/err.txt"
    failures=$((failures + 1))
  fi
}

check 0 3 3 1 true -- true
check 1 0 2 0 false -- true
check 1 0 2 0 true -- false
check 0 3 --any-status 3 1 false -- true
check 0 2 --any-status 2 0 true -- false
check 1 0 --any-status 2 0 sh -c 'kill -9 $$' -- true
check 2 0 --any-status 2 0 true
check 2 0 0 0 true -- true

# The runs alternate, the warm-up pair's first.
: >"$log"
check 0 2 2 1 sh -c "echo a >>'$log'" -- sh -c "echo b >>'$log'"
order=$(tr -d '\n' <"$log")
if [ "$order" != ababab ]; then
  echo "check_pairs: the runs came in the order $order, not ababab"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "check_pairs: all passed"
