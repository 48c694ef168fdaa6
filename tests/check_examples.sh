#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the shell examples of the README and the manual page and compares
# what they print with what the documents show, and checks every
# diagnostic the two show against the built tool, so that neither can
# drift from it. Usage: check_examples.sh SOURCE_DIR TOOL_DIR MAKE_EXAMPLE [TOOL_FILE]
# The examples: every ```console block of README.md, and every .nf block of
# man/markpeek.1.in whose first line begins with "$ ". In both, "$ " begins
# a command, "> " continues it, and every other line is what the commands
# before it print, standard output and standard error together. Each block
# runs in one bash, with markpeek from TOOL_DIR first on PATH, in a scratch
# folder that holds the shipped example, the test fixtures, an empty folder
# and a folder of samples (below); the manual names the example where the
# packages install it, which here is the scratch folder's copy. A block
# must run on its own: nothing carries over from the block before. soxi
# and sox come from sox; without them the check is skipped (status 77).
# TOOL_FILE is the program whose text holds the messages, when
# TOOL_DIR/markpeek is a script that runs it (tests/check_installed.sh).
set -uo pipefail
src=$1 tool_dir=$2 make_example=$3 tool_file=${4:-$2/markpeek}
command -v soxi >/dev/null || { echo "check_examples: skipped: the examples need soxi (Debian: sox)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests" "$work/empty" "$work/samples"
cp -R "$src/examples" "$work/"
cp -R "$src/tests/data" "$work/tests/"
# The samples folder of the README's batch examples: a file cut short with
# an upper-case name, which a loop without nocaseglob misses, a file with
# no cue points and one without a cue chunk; and for the splitting
# recipe, which must make no empty piece, the example with its second cue
# point moved onto the third's 5512, written by make_example. The names
# sort alike in every locale.
cp "$src/fuzz/corpus/truncated.wav" "$work/samples/ALARM.WAV"
cp "$src/examples/markers.wav" "$work/samples/bell.wav"
cp "$src/tests/data/libsndfile-three.wav" "$work/samples/chime.wav"
"$make_example" --repeated-position "$work/samples/gong.wav" || exit 1
cp "$src/fuzz/corpus/no-cue.wav" "$work/samples/hum.wav"
cp "$src/fuzz/corpus/count-zero.wav" "$work/samples/silence.wav"

# unescape: the manual's text with its escapes undone.
unescape() {
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\(ga/`/g' \
    -e 's/\\&//g' -e 's/\\~/ /g' -e 's/\\e/\\/g' "$@"
}

# extract DOC KIND: the examples of one document, each as "@@ LINE" then
# its lines (KIND markdown or man); KIND man-all: the whole manual.
extract() {
  case $2 in
  markdown)
    awk '/^```console$/ { print "@@ " NR; inside = 1; next }
         inside && /^```$/ { inside = 0; next }
         inside' "$1" ;;
  man)
    awk '/^\.nf$/ { start = NR; first = 1; next }
         /^\.fi$/ { keep = 0; start = 0; next }
         start && first { first = 0; if ($0 ~ /^\$ /) { keep = 1; print "@@ " start } }
         keep' "$1" | unescape | sed 's|/usr/share/doc/markpeek/examples/|examples/|g' ;;
  man-all)
    unescape "$1" ;;
  esac
}

failures=0 count=0
# check DOC LINE SCRIPT EXPECTED: runs one example.
check() {
  local got
  count=$((count + 1))
  got=$(cd "$work" && PATH="$tool_dir:$PATH" LC_ALL=C bash -c "$3" 2>&1)
  if [ "$got" != "$4" ]; then
    failures=$((failures + 1))
    echo "$1:$2: the example prints something else; diff of shown and printed:"
    diff <(printf '%s\n' "$4") <(printf '%s\n' "$got")
  fi
}

for doc in "README.md markdown" "man/markpeek.1.in man"; do
  read -r name kind <<<"$doc"
  line="" script="" expected=""
  while IFS= read -r l; do
    case $l in
    "@@ "*)
      [ -n "$line" ] && check "$name" "$line" "$script" "$expected"
      line=${l#@@ } script="" expected="" ;;
    '$ '*) script+="${l#\$ }"$'\n' ;;
    '> '*) script+="${l#> }"$'\n' ;;
    *) expected+="${expected:+$'\n'}$l" ;;
    esac
  done < <(extract "$src/$name" "$kind")
  [ -n "$line" ] && check "$name" "$line" "$script" "$expected"
done

echo "check_examples: $count examples, $failures failed"

# The diagnostics. Every line the tool prints on the inputs below is
# collected; each full diagnostic line the documents show must be one of
# them, where a line ending in the system's reason may name another
# system's. Each message of a list must begin one of their messages, or
# (for a failure no input here can cause, such as ftell's) be text of the
# built tool (TOOL_FILE), part by part.
tool=$tool_dir/markpeek
inputs=$work/inputs
mkdir -p "$inputs/folder"
printf 'RIFF' >"$inputs/short.wav"
printf 'RIFX\4\0\0\0WAVE' >"$inputs/rifx.wav"
printf 'RIFF\2\0\0\0WAVE' >"$inputs/small-form.wav"
printf 'RIFF\364\377\377\177WAVE' >"$inputs/large.wav"
truncate -s 2147483648 "$inputs/large.wav"
actual=$work/diagnostics
{
  "$tool"
  "$tool" one two
  "$tool" "$inputs/missing.wav"
  for f in "$inputs"/* "$src"/examples/*.wav "$src"/fuzz/corpus/* "$src"/fuzz/regression/*.wav \
    "$src"/tests/data/*.wav; do
    "$tool" "$f" >/dev/null
  done
  "$tool" /dev/stdin <"$src/examples/markers.wav" >/dev/null
  # shellcheck disable=SC2002 # a pipe, which cannot be positioned
  cat "$src/examples/markers.wav" | "$tool" /dev/stdin >/dev/null
  "$tool" "$src/examples/markers.wav" >/dev/full
} 2>"$actual"
rm -f "$inputs/large.wav"
# The place, file:line:function:, and what follows it.
messages=$(sed 's/^[^:]*:[^:]*:[^:]*://; s/^ //' "$actual")
# A system failure's line without its reason.
without_reason() { sed -n 's/^\([^: ]*:[0-9]*:[^: ]*:[^ :][^:]*:\) .*/\1/p'; }
reasonless=$(without_reason <"$actual")

shown=0 wrong=0
while IFS=: read -r doc lineno diagnostic; do
  shown=$((shown + 1))
  grep -qxF -- "$diagnostic" "$actual" && continue
  cut=$(without_reason <<<"$diagnostic")
  [ -n "$cut" ] && grep -qxF -- "$cut" <<<"$reasonless" && continue
  wrong=$((wrong + 1))
  echo "$doc:$lineno: markpeek prints no such diagnostic: $diagnostic"
done < <(
  # The README shows them in backquotes, the manual in quotes.
  # shellcheck disable=SC2016 # the backquotes are the text searched for
  grep -noE '`[a-z_]+\.cpp:[0-9]+:[a-z_0-9]+:[^`]*`' "$src/README.md" | tr -d '`' | sed 's/^/README.md:/'
  extract "$src/man/markpeek.1.in" man-all |
    grep -noE '"[a-z_]+\.cpp:[0-9]+:[a-z_0-9]+:[^"]*"' | tr -d '"' | sed 's|^|man/markpeek.1.in:|'
)

# text_of_tool MESSAGE: each part of the message between ": " is text of
# the tool, where the message is made of a function's name and its words
# ("fread: fread"), for a failure that no input here causes on this
# system (reading a folder fails at the open on Windows).
text_of_tool() {
  local part rest=$1
  while [ -n "$rest" ]; do
    part=${rest%%: *}
    if [ "$part" = "$rest" ]; then rest=""; else rest=${rest#*: }; fi
    grep -qaF -- "$part" "$tool_file" || return 1
  done
}

listed=0
while IFS=: read -r doc lineno message; do
  listed=$((listed + 1))
  if ! awk -v m="$message" 'index($0, m) == 1 { found = 1 } END { exit !found }' <<<"$messages" &&
    ! text_of_tool "$message"; then
    wrong=$((wrong + 1))
    echo "$doc:$lineno: markpeek has no message \"$message\""
  fi
done < <(
  # The manual's list: the tags in DIAGNOSTICS after the forms, each a
  # message less its system reason.
  awk '/^\.SH DIAGNOSTICS/ { on = 1; next } /^\.SH/ { on = 0 }
       on && /^The messages,/ { list = 1 }
       on && list && prev == ".TP" && /^\.BI? "/ {
         m = $0; sub(/^\.BI? "/, "", m); sub(/".*/, "", m); sub(/^ /, "", m); sub(/: $/, "", m)
         print "man/markpeek.1.in:" NR ":" m
       }
       { prev = $0 }' "$src/man/markpeek.1.in"
)
echo "check_examples: $shown diagnostic lines and $listed messages shown, $wrong not printed by markpeek"
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ] && [ "$shown" -gt 0 ] && [ "$listed" -gt 0 ] && [ "$wrong" -eq 0 ]
