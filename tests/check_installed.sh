#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a markpeek that is already installed, wherever it is, with no
# build of it and no GoogleTest, as a distribution's tests of an installed
# package (Debian's autopkgtest, Fedora's tmt) run them:
#   tests/check_installed.sh [EMULATOR...] MARKPEEK
# e.g. tests/check_installed.sh /usr/bin/markpeek, or for Windows
# tests/check_installed.sh cmake/wine-run ./markpeek.exe. Run from any
# folder, on the unpacked source tarball. It checks
#   examples  the README's and the manual's examples and diagnostics
#             (tests/check_examples.sh; needs sox);
#   fixtures  every input of fuzz/corpus/ and fuzz/regression/ that has a
#             NAME.expected beside it: the status, the exact stdout and the
#             one diagnostic (below), and the example's listing;
#   faults    every system call on its input and output failed in turn
#             (tests/fault_injection; needs strace and a native markpeek).
# The two helper programs (make_example, for a sample of the examples, and
# fault_injection) are compiled here with $CXX (g++ unless set), straight
# from tests/, without the project's build. A NAME.expected holds
# "status N", then "stderr" alone or "stderr FILE:FUNCTION: MESSAGE" (the
# diagnostic less its line number, which must be a decimal number), then
# the exact stdout. Prints each part's outcome; exits 1 if one failed,
# else 77 (skipped) if one could not run, else 0.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: check_installed.sh [EMULATOR...] MARKPEEK" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
tool=${!#}
emulator=("${@:1:$#-1}")
case $tool in
*/*) ;;
*) tool=$(command -v "$tool") || { echo "check_installed: no $tool on PATH" >&2; exit 2; } ;;
esac
[ -f "$tool" ] || { echo "check_installed: no file $tool" >&2; exit 2; }
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")
# The checks run in other folders: a relative emulator path is made absolute.
if [ ${#emulator[@]} -gt 0 ] && [[ ${emulator[0]} == */* ]]; then
  emulator[0]=$(cd "$(dirname "${emulator[0]}")" && pwd)/$(basename "${emulator[0]}")
fi
cxx=${CXX:-g++}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=() skipped=()
outcome() { # PART STATUS [REASON]
  case $2 in
  0) echo "check_installed: $1: passed" ;;
  77) skipped+=("$1"); echo "check_installed: $1: skipped${3:+: $3}" ;;
  *) failed+=("$1"); echo "check_installed: $1: FAILED${3:+: $3}" ;;
  esac
}

# markpeek under its emulator, as one command on PATH for the examples.
mkdir "$work/bin"
{
  echo '#!/bin/sh'
  printf 'exec'
  printf " '%s'" "${emulator[@]//\'/\'\\\'\'}" "${tool//\'/\'\\\'\'}"
  echo ' "$@"'
} >"$work/bin/markpeek"
chmod +x "$work/bin/markpeek"
run() { "$work/bin/markpeek" "$@"; }

# compile NAME SOURCE...: a helper program from tests/, or status 1.
printf 'constexpr const char *const emulator_words[] = {nullptr};\n' >"$work/emulator_words.hpp"
compile() {
  local name=$1
  shift
  command -v "$cxx" >/dev/null || return 1
  (cd "$src/tests" && "$cxx" -std=c++20 -O1 -pthread -I. -I"$work" "$@" -o "$work/$name") \
    >"$work/$name.log" 2>&1 || { cat "$work/$name.log"; return 1; }
}

# The examples.
if ! command -v soxi >/dev/null; then
  outcome examples 77 "the examples need soxi (Debian: sox)"
elif ! compile make_example make_example.cpp riff_writer.cpp platform_posix.cpp; then
  outcome examples 77 "no C++20 compiler ($cxx) for make_example"
else
  bash "$src/tests/check_examples.sh" "$src" "$work/bin" "$work/make_example" "" "$tool"
  outcome examples $?
fi

# The fixtures.
count=0 wrong=0
# fixture INPUT EXPECTED_FILE: runs markpeek on INPUT and compares.
fixture() {
  local status diagnostic want
  count=$((count + 1))
  run "$1" >"$work/stdout" 2>"$work/stderr"
  status=$?
  want=$(sed -n 1p "$2")
  [ "status $status" = "$want" ] || { echo "$1: $want expected, status $status"; return 1; }
  tail -n +3 "$2" >"$work/want"
  cmp -s "$work/stdout" "$work/want" ||
    { echo "$1: stdout differs (- expected, + printed):"; diff "$work/want" "$work/stdout"; return 1; }
  want=$(sed -n 2p "$2")
  if [ "$want" = stderr ]; then
    [ ! -s "$work/stderr" ] || { echo "$1: stderr expected empty, got: $(cat "$work/stderr")"; return 1; }
    return 0
  fi
  if [ "$(wc -l <"$work/stderr")" -ne 1 ] || [ -n "$(tail -c 1 "$work/stderr")" ]; then
    echo "$1: not one diagnostic line on stderr: $(cat "$work/stderr")"
    return 1
  fi
  diagnostic=$(sed -nE 's/^([^:]*):[0-9]+:/\1:/p' "$work/stderr")
  [ "stderr $diagnostic" = "$want" ] ||
    { echo "$1: diagnostic '$(cat "$work/stderr")', expected '$want' with a line number"; return 1; }
}
for expected in "$src"/fuzz/corpus/*.expected "$src"/fuzz/regression/*.expected; do
  [ -f "$expected" ] || continue
  input=""
  for f in "${expected%.expected}".*; do
    [ "$f" = "$expected" ] || input=$f
  done
  [ -n "$input" ] || { wrong=$((wrong + 1)); echo "$expected: no input beside it"; continue; }
  fixture "$input" "$expected" || wrong=$((wrong + 1))
done
# The example, whose listing is examples/markers.txt.
{ echo "status 0"; echo stderr; cat "$src/examples/markers.txt"; } >"$work/markers.expected"
fixture "$src/examples/markers.wav" "$work/markers.expected" || wrong=$((wrong + 1))
echo "check_installed: $count fixtures, $wrong wrong"
if [ "$wrong" -eq 0 ]; then outcome fixtures 0; else outcome fixtures 1; fi

# The injected faults.
if [ ${#emulator[@]} -gt 0 ]; then
  outcome faults 77 "strace traces a native markpeek only, not one under ${emulator[0]}"
elif ! command -v strace >/dev/null; then
  outcome faults 77 "the faults need strace"
elif ! compile fault_injection fault_injection.cpp riff_writer.cpp platform_posix.cpp; then
  outcome faults 77 "no C++20 compiler ($cxx) for fault_injection"
else
  "$work/fault_injection" "$(command -v strace)" "$tool" "$src/examples/markers.wav" \
    "$src/fuzz/corpus/count-too-large.wav" "$src/fuzz/corpus/no-cue.wav" >"$work/faults.log" 2>&1
  status=$?
  tail -n 5 "$work/faults.log"
  outcome faults "$status" "$([ "$status" -eq 77 ] && echo "strace cannot trace here")"
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "check_installed: $tool: failed: ${failed[*]}"
  exit 1
elif [ ${#skipped[@]} -gt 0 ]; then
  echo "check_installed: $tool: passed, but skipped: ${skipped[*]}"
  exit 77
fi
echo "check_installed: $tool: every check passed"
