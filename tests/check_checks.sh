#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shows that each table check of tests/check_docs.sh fails on its fault. In
# a scratch copy of the source tree (without .git, build/, dist/ and the
# test's own build folder BUILD_DIR, which the other tests write to while
# this runs), bench/README.md is made wrong in one way at a time, and
# check_docs.sh must then fail with that check's own message, naming what
# was made wrong: the first row of the cases table deleted; markpeek's
# cell of that row made lenient; the first count of the tally raised by
# one; the first row of the bench/run table deleted. The unmodified copy
# need not pass. Rows and cells are found by position (markpeek's column
# by its heading), not by their text, so that the tables can gain rows and
# columns.
#   check_checks.sh SOURCE_DIR BUILD_DIR
# Needs tar, and cmake and perl for check_docs.sh; without one it is
# skipped (status 77). CTest runs it as the test docs_table_checks.
set -euo pipefail
src=$(cd "$1" && pwd -P) build=$(cd "$2" && pwd -P)
for tool in tar cmake perl; do
  command -v "$tool" >/dev/null || { echo "check_checks: skipped: it needs $tool"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree"
excludes=(--exclude=./.git --exclude=./build --exclude=./dist)
case $build in "$src"/*) excludes+=("--exclude=./${build#"$src"/}") ;; esac
tar -C "$src" "${excludes[@]}" -cf - . | tar -C "$tree" -xf -
readme=$tree/bench/README.md
cp "$readme" "$work/README.md"

# edit MARKER OP: the table that follows the first line MARKER of
# bench/README.md, its first row (below the heading) deleted (OP delete),
# markpeek's cell made lenient from right (markpeek), or its second cell,
# a count, raised by one (count). The row as it was goes to $work/old, as
# it is now to $work/new (empty when deleted).
edit() {
  : >"$work/old"
  : >"$work/new"
  awk -F'|' -v OFS='|' -v marker="$1" -v op="$2" -v old="$work/old" -v new="$work/new" '
    $0 == marker && !state { state = 1; print; next }
    state == 1 && !/^\|/ && k > 0 { state = 2 }
    state == 1 && /^\|/ {
      k++
      if (k == 1) for (i = 2; i < NF; i++) if ($i == " markpeek ") column = i
      if (k == 3) {
        state = 2
        print > old
        if (op == "delete") next
        if (op == "markpeek" && column && $column == " right ") $column = " lenient "
        if (op == "count" && $3 ~ /^ [0-9]+ $/) $3 = " " ($3 + 1) " "
        print > new
      }
    }
    { print }' "$work/README.md" >"$readme"
}

# text FIELD ROW: the cell FIELD of a table row without the blanks around it.
text() { awk -F'|' -v n="$1" '{ print $(n + 1) }' <<<"$2" | sed 's/^ //; s/ $//'; }

failures=0
# expect CASE MESSAGE LINE: after an edit, wants check_docs.sh to fail with
# a line that holds MESSAGE and a line that holds LINE.
expect() {
  if cmp -s "$work/README.md" "$readme" || [ ! -s "$work/old" ]; then
    echo "FAIL $1: the edit found nothing to change"
    failures=$((failures + 1))
    return
  fi
  status=0
  bash "$tree/tests/check_docs.sh" "$tree" >"$work/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] && grep -qF -- "$2" "$work/log" && grep -qF -- "$3" "$work/log"; then
    echo "ok   $1: status $status, \"$2\""
  else
    echo "FAIL $1: status $status, wanted a failure with \"$2\" and \"$3\"; it printed:"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}

edit '<!-- check: cases -->' delete
old=$(cat "$work/old")
expect "a row of the cases table deleted" "the cases table differs from conformance/manifest.tsv" \
  "> $(text 1 "$old" | tr -d '`') $(text 2 "$old")"
edit '<!-- check: cases -->' markpeek
expect "markpeek's cell of a row made lenient" "markpeek is not right on:" "$(cat "$work/new")"
edit '<!-- check: tally -->' count
expect "a count of the tally raised" "the tally differs from the cases table above it" \
  "< $(cat "$work/new")"
edit '<!-- bench/run: begin -->' delete
expect "a row of the bench/run table deleted" \
  "the rows between the bench/run markers are not those of bench/run's inputs" \
  "> $(text 1 "$(cat "$work/old")")"
[ "$failures" -eq 0 ]
