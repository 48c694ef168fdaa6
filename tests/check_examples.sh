#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the shell examples of the README and the manual page and compares
# what they print with what the documents show, so the two cannot drift
# from the tool. Usage: check_examples.sh SOURCE_DIR TOOL_DIR
# The examples: every ```console block of README.md, and every .nf block of
# man/markpeek.1.in whose first line begins with "$ ". In both, "$ " begins
# a command, "> " continues it, and every other line is what the commands
# before it print, standard output and standard error together. Each block
# runs in one bash, with markpeek from TOOL_DIR first on PATH, in a scratch
# folder that holds the shipped example, the test fixtures, an empty folder
# and a folder of samples (below). soxi comes from sox.
set -uo pipefail
src=$1 tool_dir=$2
command -v soxi >/dev/null || { echo "check_examples: soxi is needed (Debian: sox)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests" "$work/empty" "$work/samples"
cp -R "$src/examples" "$work/"
cp -R "$src/tests/data" "$work/tests/"
# The samples folder of the batch examples: an upper-case name, a file with
# no cue points, one without a cue chunk and one cut short.
cp "$src/tests/data/libsndfile-three.wav" "$work/samples/ALARM.WAV"
cp "$src/examples/markers.wav" "$work/samples/bell.wav"
cp "$src/fuzz/corpus/truncated.wav" "$work/samples/broken.wav"
cp "$src/fuzz/corpus/no-cue.wav" "$work/samples/hum.wav"
cp "$src/fuzz/corpus/count-zero.wav" "$work/samples/silence.wav"

# extract DOC KIND: the examples of one document, each as "@@ LINE" then
# its lines, with the manual's escapes undone.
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
         keep' "$1" |
      sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\(ga/`/g' \
        -e 's/\\&//g' -e 's/\\e/\\/g' ;;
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
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
