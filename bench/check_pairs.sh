#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the benchmarks' timer, bench/pairs.c: check_pairs.sh PAIRS_C DIR
# builds it into DIR with the C compiler ($CC, or cc; status 77, a skip,
# when there is none) and checks that it runs the two commands in turn,
# warm-up pairs first, with a line of two times per timed pair; that a
# status other than 0 from either command stops it with status 1 unless
# --any-status is given; that a command killed by a signal stops it
# either way; that the first column is the first command's time; that
# what the commands print is not in its output; and that a failed write
# of its own output ends it with a status other than 0.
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

# The columns are the commands' times in the order given: a run of 50 ms
# and one of next to nothing, each way round.
for order in slow fast; do
  if [ "$order" = slow ]; then
    check 0 3 3 0 sleep 0.05 -- true
  else
    check 0 3 3 0 true -- sleep 0.05
  fi
  if ! awk -v order="$order" '($1 > $2) != (order == "slow") { exit 1 }' "$dir/out.txt"; then
    echo "check_pairs: with the $order command first, the times were not in its order:"
    sed 's/^/  /' "$dir/out.txt"
    failures=$((failures + 1))
  fi
done

# What the commands print, here a line like a pair's times, does not
# reach its output.
check 0 2 2 1 echo 1 2 -- echo 3 4

# A failed write of its output, buffered to the end, is not ignored.
if "$pairs" 2 0 true -- true >/dev/full 2>"$dir/err.txt"; then
  echo "check_pairs: pairs 2 0 true -- true >/dev/full ended with status 0"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "check_pairs: all passed"
