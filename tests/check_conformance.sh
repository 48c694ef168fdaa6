#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of the conformance suite (conformance/), run by CTest:
#   check_conformance.sh files SOURCE_DIR WORK_DIR MAKE_CASES
# writes every case of cases/ and beyond/ again with make_cases and fails
# when a kept file or the manifest differs from what it writes by one
# byte, or when conformance/cases/ or beyond/ holds a file it does not
# write, or when the summary that conformance/README.md shows counts other
# than the manifest's cases outside beyond/ (conformance/run's made/ cases
# are checked by the points they hold: check_held.sh);
#   check_conformance.sh judge SOURCE_DIR WORK_DIR COMMAND [ARG...]
# runs conformance/run against three readers made wrong from COMMAND (the
# built markpeek): one that drops the last point it lists, one that keeps
# only the first point of each id, and one that exits 0 on every file.
# Each must be judged wrong on the cases where the fault shows, and make
# conformance/run exit non-zero. Without perl, which conformance/run
# needs, both are skipped (status 77).
set -uo pipefail
mode=$1 src=$2 work=$3
command -v perl >/dev/null || { echo "check_conformance: skipped: conformance/run needs perl"; exit 77; }
shift 3
failures=0
fail() {
  failures=$((failures + 1))
  echo "$*"
}
rm -rf "$work"
mkdir -p "$work"

case $mode in
files)
  "$1" "$work/written" || exit 1
  cmp "$work/written/manifest.tsv" "$src/conformance/manifest.tsv" ||
    fail "conformance/manifest.tsv differs from what make_cases writes"
  for dir in cases beyond; do
    for f in "$work/written/$dir"/*.wav; do
      name=$dir/$(basename "$f")
      [ -f "$src/conformance/$name" ] || { fail "conformance/$name is missing"; continue; }
      cmp "$f" "$src/conformance/$name" || fail "conformance/$name differs from what make_cases writes"
    done
    for f in "$src/conformance/$dir"/*; do
      [ -f "$work/written/$dir/$(basename "$f")" ] || fail "make_cases writes no ${f#"$src"/}"
    done
  done
  cases=$(grep -v '^#' "$src/conformance/manifest.tsv" | grep -cv '^beyond/')
  shown=$(sed -n 's/^    \([0-9]*\) cases: .*/\1/p' "$src/conformance/README.md")
  [ "$shown" = "$cases" ] ||
    fail "conformance/README.md shows a summary of '$shown' cases; manifest.tsv has $cases outside beyond/"
  ;;
judge)
  # The readers made wrong, each a script around the command.
  printf '%q ' "$@" >"$work/command"
  cat >"$work/drops-last" <<EOF
#!/usr/bin/env bash
status=0
$(cat "$work/command") "\$1" >"$work/out" || status=\$?
sed '\$d' "$work/out"
exit \$status
EOF
  cat >"$work/one-per-id" <<EOF
#!/usr/bin/env bash
status=0
$(cat "$work/command") "\$1" >"$work/out" || status=\$?
awk -F: '!seen[\$1]++' "$work/out"
exit \$status
EOF
  cat >"$work/exits-0" <<EOF
#!/usr/bin/env bash
$(cat "$work/command") "\$1"
exit 0
EOF
  chmod +x "$work/drops-last" "$work/one-per-id" "$work/exits-0"
  # expect READER CASE RESULT...: conformance/run judged the reader's
  # answer to CASE as RESULT, and exited non-zero.
  for reader in drops-last one-per-id exits-0; do
    if bash "$src/conformance/run" "$work/$reader" >"$work/$reader.txt"; then
      fail "conformance/run exits 0 for the reader that $reader"
    fi
  done
  expect() {
    grep -qE "^$3 +$2(:|$)" "$work/$1.txt" ||
      fail "the reader that $1: $2 is not judged $3: $(grep -E " $2(:|$)" "$work/$1.txt")"
  }
  # A lost point of a sound file is wrong; of a damaged file that the
  # reader fails on, no fault.
  expect drops-last cases/one-point.wav wrong
  expect drops-last made/points-700000.wav wrong
  expect drops-last writers/libsndfile-three.wav wrong
  expect drops-last cases/count-larger.wav right
  # Points that share an id are points all the same.
  expect one-per-id cases/equal-ids.wav wrong
  expect one-per-id cases/top-bit.wav right
  # Success on a damaged file is wrong when points the file holds are not
  # listed, lenient when they all are.
  expect exits-0 cases/cue-truncated.wav wrong
  expect exits-0 cases/no-data.wav wrong
  expect exits-0 cases/count-larger.wav lenient
  expect exits-0 cases/empty.wav lenient
  expect exits-0 cases/one-point.wav right
  ;;
*)
  echo "usage: check_conformance.sh files|judge SOURCE_DIR WORK_DIR ..." >&2
  exit 2
  ;;
esac
echo "check_conformance $mode: $failures failed"
[ "$failures" -eq 0 ]
