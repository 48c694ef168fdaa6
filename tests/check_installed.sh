#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a markpeek that is already installed, wherever it is, with no
# build of it and no GoogleTest, as a distribution's tests of an installed
# package (Debian's autopkgtest, Fedora's tmt) run them:
#   tests/check_installed.sh [EMULATOR...] MARKPEEK
# e.g. tests/check_installed.sh /usr/bin/markpeek, or for Windows
# tests/check_installed.sh cmake/wine-run ./markpeek.exe. Run from any
# folder, on the unpacked source tarball. MARKPEEK is judged by what it
# does alone, never by the bytes of its file, so it may be a script that
# runs the real one. It checks
#   examples  the README's and the manual's examples and diagnostics
#             (tests/check_examples.sh; needs sox); a message the manual
#             lists that no input causes here (ftell's) is named and left
#             to the build's doc_examples, which finds it in the built
#             tool;
#   manual    the installed manual page's examples, run as written, on
#             the example where that install put it: the page beside
#             MARKPEEK, BIN/../share/man/man1/markpeek.1.gz
#             (tests/check_examples.sh --page; needs sox; skipped where
#             there is no such page, as beside markpeek.exe; fails on a
#             tree unpacked away from the prefix it was built for, as
#             its page names the example there);
#   fixtures  the replay of the fuzz corpora (fuzz/check_invariant): every
#             input of fuzz/regression/ and the example give exactly the
#             status, stdout and diagnostic of their .expected file, and
#             the seeds (fuzz/corpus/ and conformance/cases/) keep the
#             invariant;
#   faults    its stdout closed, on /dev/full and a non-blocking pipe, and
#             with strace every system call on its input and output
#             failed in turn (tests/fault_injection; needs a native
#             markpeek; without strace, the part runs the first three
#             and counts as skipped);
#   conformance  right on every case of the conformance suite
#             (conformance/run; needs perl).
# The helper programs (make_example, for a sample of the examples,
# check_invariant and fault_injection) are compiled here with $CXX (g++
# unless set), straight from the sources, without the project's build.
# Prints each part's outcome; exits 1 if one failed, else 77 (skipped) if
# one could not run, else 0.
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

# The emulator words the platform layer starts programs with, as
# tests/CMakeLists.txt writes them: none for the helpers that run markpeek
# themselves (make_example runs nothing, fault_injection runs strace), the
# emulator's for check_invariant.
words() {
  local w
  printf 'constexpr const char *const emulator_words[] = {'
  for w in "$@"; do
    w=${w//\\/\\\\}
    printf '"%s", ' "${w//\"/\\\"}"
  done
  printf 'nullptr};\n'
}
mkdir "$work/native" "$work/target"
words >"$work/native/emulator_words.hpp"
words "${emulator[@]}" >"$work/target/emulator_words.hpp"
# compile NAME WORDS SOURCE...: a helper program from tests/ (SOURCE
# relative to it) with the emulator words of $work/WORDS, or status 1.
compile() {
  local name=$1 words=$2
  shift 2
  command -v "$cxx" >/dev/null || return 1
  (cd "$src/tests" && "$cxx" -std=c++20 -O1 -pthread -I. -I"$work/$words" "$@" -o "$work/$name") \
    >"$work/$name.log" 2>&1 || { cat "$work/$name.log"; return 1; }
}

# The examples.
if ! command -v soxi >/dev/null; then
  outcome examples 77 "the examples need soxi (Debian: sox)"
elif ! compile make_example native make_example.cpp riff_writer.cpp platform_posix.cpp; then
  outcome examples 77 "no C++20 compiler ($cxx) for make_example"
else
  bash "$src/tests/check_examples.sh" "$src" "$work/bin" "$work/make_example" "" ""
  outcome examples $?
fi

# The installed manual's own examples.
page=$(dirname "$tool")/../share/man/man1/markpeek.1.gz
if [ ! -f "$page" ]; then
  outcome manual 77 "no manual page beside markpeek ($page)"
elif example=$(gzip -dc "$page" | sed 's/\\-/-/g' | grep -o '/[^ ]*/markers\.wav' | head -n 1) &&
  [ ! -f "$example" ]; then
  # A tree unpacked away from the prefix it was built for fails here too:
  # the page can only name the folder of the install it was made for.
  outcome manual 1 "the page names the example $example, which this install does not hold"
elif ! command -v soxi >/dev/null; then
  outcome manual 77 "the examples need soxi (Debian: sox)"
elif [ ! -x "$work/make_example" ]; then
  outcome manual 77 "no C++20 compiler ($cxx) for make_example"
else
  bash "$src/tests/check_examples.sh" --page "$page" "$src" "$work/bin" "$work/make_example"
  outcome manual $?
fi

# The fixtures, and the example, whose listing is examples/markers.txt.
mkdir "$work/example"
cp "$src/examples/markers.wav" "$work/example/"
{ echo "status 0"; echo stderr; cat "$src/examples/markers.txt"; } >"$work/example/markers.expected"
if ! compile check_invariant target ../fuzz/check_invariant.cpp platform_posix.cpp; then
  outcome fixtures 77 "no C++20 compiler ($cxx) for check_invariant"
else
  "$work/check_invariant" "$tool" "$src/fuzz/corpus" "$src/conformance/cases" --exact "$src/fuzz/regression" "$work/example"
  outcome fixtures $?
fi

# The faults: the runs without strace, then those under it where it is.
if [ ${#emulator[@]} -gt 0 ]; then
  outcome faults 77 "fault_injection starts a native markpeek only, not one under ${emulator[0]}"
elif ! compile fault_injection native fault_injection.cpp riff_writer.cpp platform_posix.cpp; then
  outcome faults 77 "no C++20 compiler ($cxx) for fault_injection"
else
  "$work/fault_injection" "$(command -v strace || echo strace)" "$tool" "$src/examples/markers.wav" \
    "$src/fuzz/corpus/count-too-large.wav" "$src/fuzz/corpus/no-cue.wav" >"$work/faults.log" 2>&1
  status=$?
  tail -n 5 "$work/faults.log"
  outcome faults "$status" "$([ "$status" -ne 77 ] || sed -n 's/^skipped: //p' "$work/faults.log")"
fi

# The conformance suite.
if ! command -v perl >/dev/null; then
  outcome conformance 77 "conformance/run needs perl"
else
  bash "$src/conformance/run" "$work/bin/markpeek" >"$work/conformance.log" 2>&1
  status=$?
  grep -v '^right ' "$work/conformance.log"
  outcome conformance "$status"
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "check_installed: $tool: failed: ${failed[*]}"
  exit 1
elif [ ${#skipped[@]} -gt 0 ]; then
  echo "check_installed: $tool: passed, but skipped: ${skipped[*]}"
  exit 77
fi
echo "check_installed: $tool: every check passed"
