#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the shell examples of the README, the manual page and the Windows
# README.txt and compares what they print with what the documents show,
# and checks every diagnostic the three show against the built tool, so
# that none can drift from it, and that every case branch on a message in
# an example still matches a message the tool prints. With --update, it
# rewrites what the documents show from what the tool prints instead, and
# changes nothing else; a dead branch stops it before it rewrites
# anything (the update_docs target also runs every other test first).
#   check_examples.sh [--update] SOURCE_DIR TOOL_DIR MAKE_EXAMPLE [BUILD_DIR [TOOL_FILE]]
# The examples: every ```console block of README.md, every .nf block of
# man/markpeek.1.in whose first line begins with "$ ", and in README.txt
# each indented "markpeek PATH" line followed by a line "prints" (a path
# under C:\Tools\markpeek\ is the scratch folder's). In the first two,
# "$ " begins a command, "> " continues it, and every other line is what
# the commands before it print, standard output and standard error
# together. Each block runs in one bash, with markpeek from TOOL_DIR first
# on PATH, in a scratch folder that holds the shipped example, the test
# fixtures, an empty folder and a folder of samples (below); the manual
# names the example where the packages install it, which here is the
# scratch folder's copy. A block must run on its own: nothing carries over
# from the block before. soxi and sox come from sox; without them the
# check is skipped (status 77). BUILD_DIR is the build whose update_docs
# target rewrites the documents, named when they are out of date. TOOL_FILE
# is the built program, TOOL_DIR/markpeek unless given, whose text must hold
# each listed message that no input here makes it print; given as "", as
# tests/check_installed.sh gives it, such messages are only named: an
# installed markpeek is judged by what it does alone, and may be a script
# that runs the real one, so they are left to the build's own check.
set -uo pipefail
update=0
[ "${1:-}" != --update ] || { update=1; shift; }
src=$1 tool_dir=$2 make_example=$3 build=${4:-} tool_file=${5-$2/markpeek}
command -v soxi >/dev/null || { echo "check_examples: skipped: the examples need soxi (Debian: sox)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/samples"
cp -R "$src/examples" "$work/"
cp -R "$src/conformance" "$work/"
# The samples folder of the README's batch examples: a file cut short with
# an upper-case name, which a loop without nocaseglob misses, a file with
# no cue points and one without a cue chunk; and for the splitting
# recipe, which must make no empty piece, the example with its second cue
# point moved onto the third's 5512, written by make_example; for the
# recipe in seconds, the example with positions of 2^31 and 2^32 - 1,
# which markpeek prints as negative numbers. The names sort alike in every
# locale.
cp "$src/fuzz/corpus/truncated.wav" "$work/samples/ALARM.WAV"
cp "$src/examples/markers.wav" "$work/samples/bell.wav"
cp "$src/conformance/writers/libsndfile-three.wav" "$work/samples/chime.wav"
"$make_example" --large-positions "$work/samples/drone.wav" || exit 1
"$make_example" --repeated-position "$work/samples/gong.wav" || exit 1
cp "$src/fuzz/corpus/no-cue.wav" "$work/samples/hum.wav"
cp "$src/fuzz/corpus/count-zero.wav" "$work/samples/silence.wav"

# unescape: the manual's text with its escapes undone.
unescape() {
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\(ga/`/g' \
    -e 's/\\&//g' -e 's/\\~/ /g' -e 's/\\e/\\/g' "$@"
}

# extract DOC KIND: the examples of one document, each as "@@ LINE", then
# its lines, each as its line number, a tab and its text (KIND markdown,
# man or windows); KIND man-all: the whole manual, unescaped.
extract() {
  case $2 in
  markdown)
    awk '/^```console$/ { print "@@ " NR; inside = 1; next }
         inside && /^```$/ { inside = 0; next }
         inside { print NR "\t" $0 }' "$1" ;;
  man)
    awk '/^\.nf$/ { start = NR; first = 1; next }
         /^\.fi$/ { keep = 0; start = 0; next }
         start && first { first = 0; if ($0 ~ /^\$ /) { keep = 1; print "@@ " start } }
         keep { print NR "\t" $0 }' "$1" | unescape | sed 's|/usr/share/doc/markpeek/examples/|examples/|g' ;;
  windows)
    tr -d '\r' <"$1" | awk '
      /^ +markpeek / { command = $0; at = NR; next }
      command != "" && /^ *prints$/ {
        sub(/^ +/, "", command); gsub(/C:\\Tools\\markpeek\\/, "", command); gsub(/\\/, "/", command)
        print "@@ " at; print at "\t$ " command; inside = 1; command = ""; next }
      inside && /^ +[^ ]/ { line = $0; sub(/^ +/, "", line); print NR "\t" line; next }
      { inside = 0; if (!/^ *$/) command = "" }' ;;
  man-all)
    unescape "$1" ;;
  esac
}

# shown KIND TEXT: a line of printed output as the document of KIND holds
# it; OLD, the document's line it replaces, gives the indentation of a
# README.txt's.
shown() {
  case $1 in
  markdown) printf '%s\n' "$2" ;;
  man)
    printf '%s\n' "$2" | sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/'/\\\\(aq/g" \
      -e 's|examples/|/usr/share/doc/markpeek/examples/|g' -e 's/^\./\\\&./' ;;
  windows) printf '%s%s\r\n' "${3%%[! ]*}" "$2" ;;
  esac
}

# The diagnostics. Every line the tool prints on the inputs below is
# collected, before any example runs: each full diagnostic line the
# documents show must be one of them, where a line ending in the system's
# reason may name another system's. Each message of a list must begin one
# of their messages, or (for a failure no input here can cause, such as
# ftell's) be text of the built tool (TOOL_FILE), part by part, or with no
# TOOL_FILE be named as left to the build's check. And each branch of a
# case on a message in an example must be one of them.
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
    "$src"/conformance/writers/*.wav "$src"/conformance/cases/*.wav; do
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


# The branches. An example that matches on a message, a case pattern
# line such as  'not RIFF') ...  among its commands, must match a message
# markpeek prints: otherwise its branch is dead while what the example
# prints may still look right, and rewriting that output would hide it.
# It is the author's to change, so it fails the check and stops --update
# before anything is rewritten.
branches=0 branch_failures=0
for doc in "README.md markdown" "man/markpeek.1.in man"; do
  read -r name kind <<<"$doc"
  while IFS=$'\t' read -r lineno pattern; do
    branches=$((branches + 1))
    grep -qxF -- "$pattern" <<<"$messages" && continue
    branch_failures=$((branch_failures + 1))
    echo "$name:$lineno: an example's case branch matches '$pattern', which markpeek no longer prints; change the example"
  done < <(extract "$src/$name" "$kind" |
    sed -n "s/^\([0-9]*\)"$'\t'"[\$>] *'\([^']*\)')  *.*/\1"$'\t'"\2/p")
done
if [ "$update" -eq 1 ] && [ "$branch_failures" -gt 0 ]; then
  echo "check_examples: nothing rewritten, as an example's branch no longer matches (above)"
  exit 1
fi

# The end of each command group's output: a block runs as one script, with
# this line printed after each group of commands, so that each group's
# output can be compared with the lines shown after it.
mark=@@markpeek-example-group-end@@

failures=0 count=0 changed=()
# run_block DOC KIND: runs the block gathered in the group_* arrays (each
# group a run of command lines, then the lines shown after them) and
# compares each group's output with what it shows; with --update, puts
# the output into the document's lines (the array lines) instead.
run_block() {
  local script="" got i n failed=0 out old new from to k
  local -a outputs
  [ ${#group_script[@]} -gt 0 ] || return
  count=$((count + 1))
  for ((i = 0; i < ${#group_script[@]}; i++)); do
    script+="${group_script[i]}printf '%s\\n' '$mark'"$'\n'
  done
  got=$(cd "$work" && PATH="$tool_dir:$PATH" LC_ALL=C bash -c "$script" 2>&1 |
    awk -v m="$mark" 'n = index($0, m) { if (n > 1) print substr($0, 1, n - 1); print m; next } { print }')
  n=0 out=""
  while IFS= read -r l; do
    if [ "$l" = "$mark" ]; then
      outputs[n]=$out n=$((n + 1)) out=""
    else
      out+="${out:+$'\n'}$l"
    fi
  done <<<"$got"
  for ((i = 0; i < ${#group_script[@]}; i++)); do
    # What a group prints, as a $(...) gives it, without its last newlines.
    new=${outputs[i]-}
    while [[ $new == *$'\n' ]]; do new=${new%$'\n'}; done
    old=${group_expected[i]}
    [ "$new" != "$old" ] || continue
    failed=1
    from=${group_from[i]} to=${group_to[i]}
    if [ "$update" -eq 0 ]; then
      echo "$1:${from:-${group_anchor[i]}}: the example prints something else; diff of shown and printed:"
      diff <(printf '%s\n' "$old") <(printf '%s\n' "$new")
      continue
    fi
    # The lines printed take the place of those shown; a line that is the
    # same as the one shown in its place keeps the document's own text.
    local -a old_lines new_lines
    mapfile -t old_lines <<<"$old"
    mapfile -t new_lines <<<"$new"
    [ -n "$new" ] || new_lines=()
    out=""
    for ((k = 0; k < ${#new_lines[@]}; k++)); do
      if [ -n "$from" ] && [ $((from + k)) -le "$to" ] && [ "${old_lines[k]-}" = "${new_lines[k]}" ]; then
        out+="${lines[from + k - 1]}"$'\n'
      else
        out+=$(shown "$2" "${new_lines[k]}" "${lines[${from:-1} - 1]}")$'\n'
      fi
    done
    if [ -n "$from" ]; then
      for ((k = from; k <= to; k++)); do unset "lines[k - 1]"; done
      [ -z "$out" ] || lines[from - 1]=${out%$'\n'}
    else
      lines[group_anchor[i] - 1]+=$'\n'${out%$'\n'}
    fi
  done
  [ "$failed" -eq 0 ] || failures=$((failures + 1))
}

for doc in "README.md markdown" "man/markpeek.1.in man" "packaging/windows/README.txt windows"; do
  read -r name kind <<<"$doc"
  mapfile -t lines <"$src/$name"
  group_script=() group_expected=() group_from=() group_to=() group_anchor=()
  g=-1
  while IFS= read -r l; do
    case $l in
    "@@ "*)
      run_block "$name" "$kind"
      group_script=() group_expected=() group_from=() group_to=() group_anchor=()
      g=-1
      continue ;;
    esac
    n=${l%%$'\t'*} text=${l#*$'\t'}
    case $text in
    '$ '* | '> '*)
      # A command after shown lines begins the next group.
      if [ "$g" -lt 0 ] || [ -n "${group_from[g]}" ]; then
        g=$((g + 1))
        group_script[g]="" group_expected[g]="" group_from[g]="" group_to[g]=""
      fi
      group_script[g]+="${text:2}"$'\n'
      group_anchor[g]=$n ;;
    *)
      group_expected[g]+="${group_from[g]:+$'\n'}$text"
      group_from[g]=${group_from[g]:-$n} group_to[g]=$n ;;
    esac
  done < <(extract "$src/$name" "$kind")
  run_block "$name" "$kind"
  if [ "$update" -eq 1 ] && ! printf '%s\n' "${lines[@]}" | cmp -s - "$src/$name"; then
    printf '%s\n' "${lines[@]}" >"$src/$name"
    changed+=("$name")
  fi
done

[ "$update" -eq 1 ] || echo "check_examples: $count examples, $failures failed"
# line_in_build DIAGNOSTIC: the line number under which the built tool
# prints the diagnostic at the same place (file and function), with the
# same message or, for a system failure, the same call.
line_in_build() {
  awk -F: -v d="$1" '
    function rest(s) { sub(/^[^:]*:[^:]*:[^:]*:/, "", s); return s }
    function bare(s) { return match(s, /^[^: ]*:[0-9]*:[^: ]*:[^ :][^:]*: /) ? substr(s, 1, RLENGTH - 1) : "" }
    BEGIN { split(d, w, ":") }
    $1 != w[1] || $3 != w[3] { next }
    !exact && rest($0) == rest(d) { exact = $2 }
    !call && bare(d) != "" && rest(bare($0)) == rest(bare(d)) { call = $2 }
    END { if (exact) print exact; else if (call) print call }' "$actual"
}

shown=0 wrong=0 lines_wrong=0
while IFS=: read -r doc lineno diagnostic; do
  shown=$((shown + 1))
  grep -qxF -- "$diagnostic" "$actual" && continue
  cut=$(without_reason <<<"$diagnostic")
  [ -n "$cut" ] && grep -qxF -- "$cut" <<<"$reasonless" && continue
  number=$(line_in_build "$diagnostic")
  if [ "$update" -eq 1 ] && [ -n "$number" ]; then
    # The line number is the second field; the rest stays as it is.
    old=${diagnostic%%:*}:$(cut -d: -f2 <<<"$diagnostic"):
    new=${diagnostic%%:*}:$number:
    OLD=$old NEW=$new LINE=$lineno perl -pi -e '$. == $ENV{LINE} and s/\Q$ENV{OLD}\E/$ENV{NEW}/' "$src/$doc"
    changed+=("$doc")
    continue
  fi
  wrong=$((wrong + 1))
  if [ -n "$number" ]; then
    lines_wrong=$((lines_wrong + 1))
    echo "$doc:$lineno: markpeek prints this diagnostic at line $number: $diagnostic"
  else
    echo "$doc:$lineno: markpeek prints no such diagnostic: $diagnostic"
  fi
done < <(
  # The README shows them in backquotes, the manual in quotes, README.txt
  # as indented lines.
  # shellcheck disable=SC2016 # the backquotes are the text searched for
  grep -noE '`[a-z_]+\.cpp:[0-9]+:[a-z_0-9]+:[^`]*`' "$src/README.md" | tr -d '`' | sed 's/^/README.md:/'
  extract "$src/man/markpeek.1.in" man-all |
    grep -noE '"[a-z_]+\.cpp:[0-9]+:[a-z_0-9]+:[^"]*"' | tr -d '"' | sed 's|^|man/markpeek.1.in:|'
  tr -d '\r' <"$src/packaging/windows/README.txt" | grep -nE '^ +[a-z_]+\.cpp:[0-9]+:[a-z_0-9]+:' |
    sed 's/:  */:/; s|^|packaging/windows/README.txt:|'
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

listed=0 unprinted=()
while IFS=: read -r doc lineno message; do
  listed=$((listed + 1))
  if awk -v m="$message" 'index($0, m) == 1 { found = 1 } END { exit !found }' <<<"$messages"; then
    continue
  elif [ -z "$tool_file" ]; then
    unprinted+=("$message")
  elif ! text_of_tool "$message"; then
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
[ "$update" -eq 1 ] ||
  echo "check_examples: $shown diagnostic lines and $listed messages shown, $wrong not printed by markpeek;" \
    "$branches case branches on a message, $branch_failures not matching"
[ ${#unprinted[@]} -eq 0 ] ||
  echo "check_examples: no input here makes markpeek print these, left to the build's check: $(printf '"%s" ' "${unprinted[@]}")"
if [ "$update" -eq 1 ]; then
  if [ ${#changed[@]} -eq 0 ]; then
    echo "check_examples: the documents show what markpeek prints; nothing changed"
  else
    echo "check_examples: rewrote what these show: $(printf '%s\n' "${changed[@]}" | sort -u | tr '\n' ' ')"
  fi
  # Whatever the tool's output cannot give, such as a message the manual
  # lists, is left to the author: the check says what remains.
  exec bash "$0" "$src" "$tool_dir" "$make_example" "$build" "$tool_file"
fi
if [ -n "$build" ] && { [ "$failures" -gt 0 ] || [ "$lines_wrong" -gt 0 ]; }; then
  echo "to update the documents, run: cmake --build $build --target update_docs"
fi
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ] && [ "$shown" -gt 0 ] && [ "$listed" -gt 0 ] && [ "$wrong" -eq 0 ] &&
  [ "$branches" -gt 0 ] && [ "$branch_failures" -eq 0 ]
