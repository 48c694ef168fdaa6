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
#   check_conformance.sh markpeek SOURCE_DIR WORK_DIR [--memory-limit MIB] COMMAND [ARG...]
# runs conformance/run against COMMAND (the built markpeek, after the
# emulator of a cross build), which must be right on every case;
#   check_conformance.sh judge SOURCE_DIR WORK_DIR [--memory-limit MIB] COMMAND [ARG...]
# gives conformance/judge a table of answers, each with the verdict it
# must get, and runs conformance/run against readers made wrong from
# COMMAND: one that drops the last point it lists, one that keeps only the
# first point of each id, one that exits 0 on every file, one that
# crashes where COMMAND fails, one that sleeps through SIGTERM on a case
# and burns CPU on another, one that allocates without end, one that
# exits 124, one that explains its failure on stderr; and with wrong
# command lines. Each must be judged as its fault shows, and
# conformance/run exit as it promises. --memory-limit is given to every
# run of COMMAND (a sanitized build needs more than the default). Both
# modes exit 77 (skipped) without perl, which conformance/run needs.
set -uo pipefail
mode=$1 src=$2 work=$3
shift 3
failures=0
fail() {
  failures=$((failures + 1))
  echo "$*"
}
# needs_perl: skips the check where perl, which conformance/run needs, is
# missing.
needs_perl() {
  command -v perl >/dev/null || { echo "skipped: conformance/run needs perl"; exit 77; }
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
    fail "conformance/README.md shows a summary of '$shown' cases; manifest.tsv has $cases outside beyond/: run bench/peers/conformance --update"
  [ "$failures" -eq 0 ] || echo "to write the files and the manifest again, run from the source folder: $1 conformance"
  ;;
markpeek)
  needs_perl
  bash "$src/conformance/run" "$@"
  exit
  ;;
judge)
  needs_perl
  limits=()
  [ "$1" != --memory-limit ] || { limits=("$1" "$2"); shift 2; }
  # The judge alone, a row per answer: the verdict it must get (the whole
  # line where the row gives a detail), the kind, the status, the points
  # held and the answer, both as printf's %b reads them.
  answers=(
    "right|sound|0|1: 0\n2: 40|1: 0\n2: 40"
    "wrong|sound|0|1: 0\n2: 40|1: 0\n2: 41"
    "wrong|sound|0|1: 0\n2: 40|1: 0\n3: 40"
    "wrong: 1 invented|sound|0|1: 0\n2: 40|1: 0\n2: 40\n2: 40"
    "wrong: 1 of 3 lost|sound|0|7: 0\n7: 0\n3: 40|7: 0\n3: 40"
    "refused: status 1|sound|1|1: 0\n2: 40|1: 0\n2: 40"
    "refused: status 124|sound|124|1: 0|"
    "wrong|sound|0|1: 0\n2: 40|1: 0\n2: 40\n3: 80"
    "right|damaged|1|1: 0\n2: 40|1: 0"
    "wrong|damaged|1|1: 0\n2: 40|1: 0\n9: 9"
    "lenient|damaged|0|1: 0\n2: 40|2: 40\n1: 0"
    "wrong|damaged|0|1: 0\n2: 40|1: 0"
    "right|no-cue|0||"
    "right|no-cue|1||"
    "wrong|no-cue|0||1: 0"
    "wrong|no-cue|1||1: 0"
    "crashed: status 139, signal 11 (SIGSEGV)|sound|139|1: 0\n2: 40|1: 0\n2: 40"
    "crashed: status 134, signal 6 (SIGABRT)|sound|134|1: 0|1: 0"
    "crashed: status 139, signal 11 (SIGSEGV)|damaged|139|1: 0\n2: 40|1: 0"
    "crashed: status 134, signal 6 (SIGABRT)|damaged|134|1: 0|"
    "crashed: status 139, signal 11 (SIGSEGV)|no-cue|139||"
    "crashed: status 134, signal 6 (SIGABRT)|no-cue|134||"
    "right|sound|0|1: 0\n2: 40|1: 0\r\n2:40\r\n"
    "right|sound|0|4294967295: 4294967295\n1: 2147483648|-1: -1\n1: -2147483648"
    "wrong|sound|0|0: 0|4294967296: 0"
    "wrong|sound|0|1: 1|1: -4294967295"
    "wrong|no-cue|0||4294967296: 0"
    "right|sound|0|1: 0\n2: 40|\n1: 0\n\n2: 40\n"
  )
  for row in "${answers[@]}"; do
    IFS='|' read -r want kind status held answer <<<"$row"
    printf '%b' "$held" >"$work/held"
    got=$(printf '%b' "$answer" | bash "$src/conformance/judge" "$kind" "$work/held" "$status")
    case $want in
    *:*) [ "$got" = "$want" ] ;;
    *) [ "${got%%:*}" = "$want" ] ;;
    esac || fail "judge $kind, status $status, holding '$held', answered '$answer': $got, not $want"
  done

  # The readers made wrong, each a script around the command. They run at
  # the same time, so none shares a file with another.
  command=$(printf '%q ' "$@")
  cat >"$work/drops-last" <<EOF
#!/usr/bin/env bash
status=0
$command "\$1" >"$work/drops-last.out" || status=\$?
sed '\$d' "$work/drops-last.out"
exit \$status
EOF
  cat >"$work/one-per-id" <<EOF
#!/usr/bin/env bash
status=0
$command "\$1" >"$work/one-per-id.out" || status=\$?
awk -F: '!seen[\$1]++' "$work/one-per-id.out"
exit \$status
EOF
  cat >"$work/exits-0" <<EOF
#!/usr/bin/env bash
$command "\$1"
exit 0
EOF
  cat >"$work/crashes" <<EOF
#!/usr/bin/env bash
$command "\$1" 2>/dev/null || kill -SEGV \$\$
EOF
  # On cases/one-point.wav it sleeps through SIGTERM and leaves its pid
  # and its sleep's; on cases/equal-ids.wav it burns CPU.
  cat >"$work/stalls" <<EOF
#!/usr/bin/env bash
case \$1 in
*/one-point.wav) trap '' TERM; sleep 600 & echo \$\$ \$! >"$work/stalls.pids"; wait ;;
*/equal-ids.wav) while :; do :; done ;;
esac
exec $command "\$1"
EOF
  # It needs 300 MiB on cases/one-point.wav, more than it is given: an
  # allocation without end would find the same limit, but without the
  # limit it would take the machine's memory.
  cat >"$work/hungry" <<EOF
#!/usr/bin/env bash
case \$1 in
*/one-point.wav) perl -e 'my \$x = "x" x \$ARGV[0]' 314572800 || exit ;;
esac
exec $command "\$1"
EOF
  cat >"$work/exits-124" <<EOF
#!/usr/bin/env bash
exit 124
EOF
  cat >"$work/explains" <<EOF
#!/usr/bin/env bash
printf '\n  explains: cannot read \033[1A%s\r\nthe second line\n' "\${1##*/}" >&2
exit 1
EOF
  readers=(drops-last one-per-id exits-0 crashes stalls hungry exits-124 explains)
  for reader in "${readers[@]}"; do chmod +x "$work/$reader"; done

  # A suite of a few cases, in a folder of its own beside a copy of run and
  # judge: a case below beyond/ and one with no cue chunk among them.
  suite=$work/suite
  mkdir -p "$suite/beyond" "$suite/no-cue"
  cp "$src/conformance/run" "$src/conformance/judge" "$suite/"
  ln -s "$src/conformance/cases" "$suite/cases"
  cp "$src/conformance/cases/not-riff.wav" "$suite/beyond/not-riff.wav"
  cp "$src/fuzz/corpus/no-cue.wav" "$suite/no-cue/fmt-and-data.wav"
  {
    grep -E '^cases/(one-point|equal-ids|count-larger|top-bit)\.wav' "$src/conformance/manifest.tsv"
    printf 'no-cue/fmt-and-data.wav\tno-cue\t-\t-\tfmt and data, no cue chunk\n'
    printf 'beyond/not-riff.wav\tsound\t1:0,2:40\t-\tnot RIFF, said to hold two points\n'
  } >"$suite/manifest.tsv"

  # start [suite] NAME COMMAND...: runs conformance/run, or with "suite"
  # the small suite's run, on COMMAND in the background, into NAME.txt and
  # NAME.status.
  start() {
    local run=$src/conformance/run
    [ "$1" != suite ] || { run=$suite/run; shift; }
    local name=$1
    shift
    { bash "$run" "$@" >"$work/$name.txt" 2>&1; echo $? >"$work/$name.status"; } &
  }
  start drops-last "${limits[@]}" "$work/drops-last"
  start one-per-id "${limits[@]}" "$work/one-per-id"
  start exits-0 "${limits[@]}" "$work/exits-0"
  start crashes "${limits[@]}" "$work/crashes"
  start suite stalls "${limits[@]}" --time-limit 1 "$work/stalls"
  start suite hungry --memory-limit 100 "$work/hungry"
  start suite exits-124 "$work/exits-124"
  start suite explains "${limits[@]}" "$work/explains"
  start suite lenient "${limits[@]}" "$work/exits-0"
  start suite markpeek "${limits[@]}" "$@"
  wait

  # expect NAME CASE RESULT: conformance/run judged the answer to CASE as
  # RESULT, the whole line where RESULT says more than the word.
  expect() {
    local line
    line=$(grep -E "^[a-z ]{9} $2(:|$)" "$work/$1.txt")
    case $3 in
    *" "*) [ "$line" = "$3" ] ;;
    *) [ "$line" = "$(printf '%-9s %s' "$3" "$2")" ] || [[ $line == "$(printf '%-9s %s' "$3" "$2")":* ]] ;;
    esac || fail "the reader that $1: $2 is not judged '$3': $line"
  }
  # status NAME STATUS: conformance/run exited with STATUS.
  status() {
    [ "$(cat "$work/$1.status")" = "$2" ] ||
      fail "conformance/run exits $(cat "$work/$1.status") for the reader that $1, not $2: $(tail -n 2 "$work/$1.txt")"
  }
  for reader in "${readers[@]}"; do
    status "$reader" 1
  done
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
  # listed, lenient when they all are; a lenient case fails the run.
  expect exits-0 cases/cue-truncated.wav wrong
  expect exits-0 cases/no-data.wav wrong
  expect exits-0 cases/count-larger.wav lenient
  expect exits-0 cases/empty.wav lenient
  expect exits-0 cases/one-point.wav right
  expect lenient cases/count-larger.wav lenient
  status lenient 1
  grep -q '^5 cases: 4 right, 1 lenient, 0 refused, 0 wrong, 0 crashed, 0 timed out$' "$work/lenient.txt" ||
    fail "the reader that exits 0 on the small suite: $(tail -n 2 "$work/lenient.txt")"
  # A crash is never a failure like another, after right points neither.
  expect crashes cases/count-larger.wav "crashed   cases/count-larger.wav: status 139, signal 11 (SIGSEGV)"
  expect crashes cases/empty.wav crashed
  expect crashes cases/one-point.wav right
  grep -Eq '^[0-9]+ cases: [0-9]+ right, 0 lenient, 0 refused, 0 wrong, [1-9][0-9]* crashed, 0 timed out$' \
    "$work/crashes.txt" || fail "the reader that crashes: $(tail -n 1 "$work/crashes.txt")"
  # A sleep through SIGTERM and a loop are timed out, the sleeper killed,
  # and the cases after them judged.
  expect stalls cases/one-point.wav \
    "timed out cases/one-point.wav: still running after 10 s of wall-clock time, stopped (status 137)"
  grep -q '^timed out cases/equal-ids.wav: [0-9.]* s of CPU time, the limit is 1 s' "$work/stalls.txt" ||
    fail "the reader that stalls: $(grep equal-ids "$work/stalls.txt")"
  expect stalls cases/top-bit.wav right
  # A zombie that init has yet to reap has ended all the same.
  read -ra pids <"$work/stalls.pids"
  for pid in "${pids[@]}"; do
    state=
    [ ! -r "/proc/$pid/stat" ] || read -r _ _ state _ <"/proc/$pid/stat"
    [ -z "$state" ] || [ "$state" = Z ] ||
      { fail "the reader that stalls left $pid running ($state)"; kill -KILL "$pid"; }
  done
  # Past the memory limit, perl's allocation fails, and it says so, in
  # words that differ between perl's versions.
  line=$(grep -E '^[a-z ]{9} cases/one-point.wav(:|$)' "$work/hungry.txt")
  [[ $line == "refused   cases/one-point.wav: status 1; it said: Out of memory"* ]] ||
    fail "the reader that hungry: cases/one-point.wav is not refused with perl's \"Out of memory\": $line"
  # 124 is a failure of the reader's own.
  expect exits-124 cases/one-point.wav "refused   cases/one-point.wav: status 124"
  grep -q '^5 cases: 2 right, 0 lenient, 3 refused, 0 wrong, 0 crashed, 0 timed out$' "$work/exits-124.txt" ||
    fail "the reader that exits 124: $(grep '^5 cases' "$work/exits-124.txt")"
  # The first line of stderr with something on it, without its control
  # characters.
  expect explains cases/one-point.wav \
    "refused   cases/one-point.wav: status 1; it said: explains: cannot read ?[1Aone-point.wav"
  expect explains no-cue/fmt-and-data.wav right
  # The cases below beyond/ are counted apart, and do not fail the run.
  status markpeek 0
  [ "$(tail -n 2 "$work/markpeek.txt")" = "5 cases: 5 right, 0 lenient, 0 refused, 0 wrong, 0 crashed, 0 timed out
beyond RIFF WAVE, 1 case: 0 right, 0 lenient, 1 refused, 0 wrong, 0 crashed, 0 timed out" ] ||
    fail "the small suite's summary for markpeek: $(tail -n 2 "$work/markpeek.txt")"

  # Wrong command lines, a row each: the status, the first line of stderr
  # and the arguments.
  lines=(
    "2|run: --time-limit takes a whole number of seconds, not 'abc'|--time-limit abc $1"
    "2|run: --time-limit takes a whole number of seconds, not ''|--time-limit"
    "2|run: --memory-limit takes a whole number of MiB, not '-5'|--memory-limit -5 $1"
    "2|run: cannot run no-such-reader: not found|no-such-reader"
    "2|run: unknown option --fast|--fast $1"
    "2|usage: conformance/run [--time-limit SECONDS] [--memory-limit MIB] COMMAND [ARG...]|"
    "2|usage: conformance/run [--time-limit SECONDS] [--memory-limit MIB] COMMAND [ARG...]|--make"
  )
  for row in "${lines[@]}"; do
    IFS='|' read -r want said args <<<"$row"
    # shellcheck disable=SC2086 # the arguments are words
    bash "$src/conformance/run" $args >/dev/null 2>"$work/said"
    got=$?
    if [ "$got" != "$want" ] || [ "$(head -n 1 "$work/said")" != "$said" ]; then
      fail "conformance/run $args: status $got, $(head -n 1 "$work/said"); not $want, $said"
    fi
  done
  ;;
*)
  echo "usage: check_conformance.sh files|markpeek|judge SOURCE_DIR WORK_DIR ..." >&2
  exit 2
  ;;
esac
echo "check_conformance $mode: $failures failed"
[ "$failures" -eq 0 ]
