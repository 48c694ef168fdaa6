#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the shell examples of the README, the manual page and the Windows
# README.txt and compares what they print with what the documents show,
# and checks every diagnostic the documents show against the built tool,
# so that none can drift from it, and that every case branch on a message
# in an example still matches a message the tool prints. With --update, it
# rewrites what the documents show from what the tool prints instead, and
# changes nothing else; a dead branch, or a group of commands that exits
# with a status other than 0 or writes to standard error a line it does
# not show, stops it before it rewrites anything (the update_docs target
# also runs every other test first). The check fails on those too.
#   check_examples.sh [--update] SOURCE_DIR TOOL_DIR MAKE_EXAMPLE [BUILD_DIR [TOOL_FILE]]
#   check_examples.sh --page PAGE SOURCE_DIR TOOL_DIR MAKE_EXAMPLE
# The examples: every ```console block of README.md, every .nf block of
# man/markpeek.1.in whose first line begins with "$ ", and in README.txt
# each indented "markpeek PATH" line followed by a line "prints" (a path
# under C:\Tools\markpeek\ is the scratch folder's). In the first two,
# "$ " begins a command, "> " continues it, and every other line is what
# the commands before it print, standard output and standard error
# together. Each block runs in one bash, with markpeek from TOOL_DIR first
# on PATH, in a scratch folder that holds the shipped example, the test
# fixtures, an empty folder and a folder of samples (below); the manual's
# @MARKPEEK_EXAMPLES_DIR@, the example's folder where the build installs
# it, is here the scratch folder's copy. A block must run on its own:
# nothing carries over from the block before. A markpeek diagnostic on
# standard error counts as shown where the group shows it at another
# file:line:function place, so that --update can renumber it. soxi and sox
# come from sox; without them the check is skipped (status 77). BUILD_DIR
# is the build whose update_docs target rewrites the documents, named when
# they are out of date. TOOL_FILE is the built program, TOOL_DIR/markpeek
# unless given, whose text must hold each listed message that no input
# here makes it print; given as "", as tests/check_installed.sh gives it,
# such messages are only named: an installed markpeek is judged by what it
# does alone, and may be a script that runs the real one, so they are left
# to the build's own check.
# With --page, only the examples of PAGE, an installed manual page (gzip
# or plain), run, as written: their paths name the installed example.
# The diagnostics: each full diagnostic line that README.md,
# bench/README.md, conformance/README.md (in backquotes), the manual (in
# quotes) and README.txt (indented) show must be one markpeek prints on the
# inputs below. The manual's DIAGNOSTICS lists exactly the messages
# markpeek can print: those of the fail_* calls of src/markpeek.cpp and
# src/parseriff.cpp, and of the functions of src/util.cpp that these call
# by name, directly or through other functions of util.cpp (so not the
# whole-file load and the range copy, which only the tests call). Each
# listed message is one markpeek prints exactly, one with the system's
# reason after it with any reason; one that no input here causes (ftell's)
# must be text of TOOL_FILE.
set -uo pipefail
update=0 page=""
case ${1:-} in
--update) update=1; shift ;;
--page) page=$2; shift 2 ;;
esac
src=$1 tool_dir=$2 make_example=$3 build=${4:-} tool_file=${5-$2/markpeek}
command -v soxi >/dev/null || { echo "check_examples: skipped: the examples need soxi (Debian: sox)"; exit 77; }

work=$(mktemp -d) before=$(mktemp -d) staged=$(mktemp -d)
trap 'rm -rf "$work" "$before" "$staged"' EXIT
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
# man, page for a page as installed, or windows); KIND man-all: the whole
# manual, unescaped.
extract() {
  case $2 in
  markdown)
    awk '/^```console$/ { print "@@ " NR; inside = 1; next }
         inside && /^```$/ { inside = 0; next }
         inside { print NR "\t" $0 }' "$1" ;;
  man)
    extract "$1" page | sed 's|@MARKPEEK_EXAMPLES_DIR@|examples/|g' ;;
  page)
    awk '/^\.nf$/ { start = NR; first = 1; next }
         /^\.fi$/ { keep = 0; start = 0; next }
         start && first { first = 0; if ($0 ~ /^\$ /) { keep = 1; print "@@ " start } }
         keep { print NR "\t" $0 }' "$1" | unescape ;;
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
      -e 's|examples/|@MARKPEEK_EXAMPLES_DIR@|g' -e 's/^\./\\\&./' ;;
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
# The documents whose examples run, each as its kind, the name it is
# reported by and its file.
if [ -n "$page" ]; then
  gzip -dcf "$page" >"$staged/page" || exit 1
  docs=("page	$page	$staged/page")
else
  docs=("markdown	README.md	$src/README.md" "man	man/markpeek.1.in	$src/man/markpeek.1.in"
    "windows	packaging/windows/README.txt	$src/packaging/windows/README.txt")
fi

branches=0 branch_failures=0
for doc in "${docs[@]}"; do
  IFS=$'\t' read -r kind name file <<<"$doc"
  [ "$kind" != windows ] || continue
  while IFS=$'\t' read -r lineno pattern; do
    branches=$((branches + 1))
    grep -qxF -- "$pattern" <<<"$messages" && continue
    branch_failures=$((branch_failures + 1))
    echo "$name:$lineno: an example's case branch matches '$pattern', which markpeek no longer prints; change the example"
  done < <(extract "$file" "$kind" |
    sed -n "s/^\([0-9]*\)"$'\t'"[\$>] *'\([^']*\)')  *.*/\1"$'\t'"\2/p")
done
if [ "$update" -eq 1 ] && [ "$branch_failures" -gt 0 ]; then
  echo "check_examples: nothing rewritten, as an example's branch no longer matches (above)"
  exit 1
fi

# The end of each command group's output: a block runs as one script, with
# this line and the group's status printed after each group of commands,
# so that each group's output can be compared with the lines shown after
# it. The block runs twice, from the same scratch folder: once with
# standard output and error together, as the documents show them, and
# once for standard error alone, which tells what went there.
mark=@@markpeek-example-group-end@@

# unshown ERRORS SHOWN: the lines of standard error ERRORS that the lines
# SHOWN lack, where a diagnostic may be shown at another place.
unshown() {
  ERRORS=$1 SHOWN=$2 awk 'BEGIN {
      place = "^[a-z_]+\\.cpp:[0-9]+:[a-z_0-9]+:"
      n = split(ENVIRON["SHOWN"], s, "\n")
      for (i = 1; i <= n; i++) { seen[s[i]]; if (sub(place, "", s[i])) seen["@" s[i]] }
      n = split(ENVIRON["ERRORS"], e, "\n")
      for (i = 1; i <= n; i++) {
        if (e[i] == "" || e[i] in seen) continue
        bare = e[i]
        if (sub(place, "", bare) && ("@" bare) in seen) continue
        print e[i]
      }
    }'
}

# run_script SCRIPT FD FOLDER: runs the script in FOLDER with the group
# marks on FD, standard error onto standard output for FD 1 and alone
# for FD 2; prints what it printed, each mark with its group's status on a
# line of its own.
run_script() {
  (cd "$3" && if [ "$2" -eq 1 ]; then
    MARK_FD=1 PATH="$tool_dir:$PATH" LC_ALL=C bash -c "$1" 2>&1
  else
    MARK_FD=2 PATH="$tool_dir:$PATH" LC_ALL=C bash -c "$1" 2>&1 >/dev/null
  fi) | awk -v m="$mark" 'n = index($0, m) { if (n > 1) print substr($0, 1, n - 1); print substr($0, n); next } { print }'
}

# split_groups TEXT ARRAY: puts the output of each group of TEXT, as
# run_script prints it, into ARRAY, and its status into statuses.
split_groups() {
  local -n into=$2
  local l n=0 out=""
  into=() statuses=()
  while IFS= read -r l; do
    if [[ $l == "$mark "* ]]; then
      # shellcheck disable=SC2034 # into names the caller's array
      into[n]=$out statuses[n]=${l#"$mark "} n=$((n + 1)) out=""
    else
      out+="${out:+$'\n'}$l"
    fi
  done <<<"$1"
}

failures=0 count=0 broken=0 changed=()
# run_block DOC KIND: runs the block gathered in the group_* arrays (each
# group a run of command lines, then the lines shown after them) and
# compares each group's output with what it shows; with --update, puts
# the output into the document's lines (the array lines) instead. A group
# that exits with another status than 0, or writes to standard error a
# line it does not show, is broken: it fails the check and stops --update.
run_block() {
  local script="" got errors i failed=0 out old new from to k line
  local -a outputs errs statuses
  [ ${#group_script[@]} -gt 0 ] || return
  count=$((count + 1))
  for ((i = 0; i < ${#group_script[@]}; i++)); do
    script+="${group_script[i]}printf '%s %s\\n' '$mark' \"\$?\" >&\"\$MARK_FD\""$'\n'
  done
  rm -rf "$before" && cp -a "$work" "$before"
  got=$(run_script "$script" 1 "$work")
  errors=$(run_script "$script" 2 "$before")
  split_groups "$errors" errs
  split_groups "$got" outputs
  for ((i = 0; i < ${#group_script[@]}; i++)); do
    line=${group_from[i]:-${group_anchor[i]}}
    if [ "${statuses[i]-}" != 0 ]; then
      failed=1 broken=$((broken + 1))
      echo "$1:$line: the example's commands exit with status ${statuses[i]-none}; an example ends in status 0"
    fi
    while IFS= read -r l; do
      failed=1 broken=$((broken + 1))
      echo "$1:$line: the example writes to standard error a line it does not show: $l"
    done < <(unshown "${errs[i]-}" "${group_expected[i]}")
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

# With --update, each document's new text is staged, and written only
# when no example is broken.
for doc in "${docs[@]}"; do
  IFS=$'\t' read -r kind name file <<<"$doc"
  mapfile -t lines <"$file"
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
  done < <(extract "$file" "$kind")
  run_block "$name" "$kind"
  if [ "$update" -eq 1 ] && ! printf '%s\n' "${lines[@]}" | cmp -s - "$file"; then
    mkdir -p "$staged/$(dirname "$name")"
    printf '%s\n' "${lines[@]}" >"$staged/$name"
    changed+=("$name")
  fi
done
if [ "$update" -eq 1 ]; then
  if [ "$broken" -gt 0 ]; then
    echo "check_examples: nothing rewritten, as an example is broken (above): mend it, then update"
    exit 1
  fi
  for name in "${changed[@]}"; do cp "$staged/$name" "$src/$name"; done
fi
if [ -n "$page" ]; then
  echo "check_examples: $page: $count examples, $failures failed"
  [ "$count" -gt 0 ] && [ "$failures" -eq 0 ] && [ "$branch_failures" -eq 0 ]
  exit
fi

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
  # The READMEs show them in backquotes, the manual in quotes, README.txt
  # as indented lines.
  for doc in README.md bench/README.md conformance/README.md; do
    # shellcheck disable=SC2016 # the backquotes are the text searched for
    grep -noE '`[a-z_]+\.cpp:[0-9]+:[a-z_0-9]+:[^`]*`' "$src/$doc" | tr -d '`' | sed "s|^|$doc:|"
  done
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

# code_messages: every message markpeek can print, as "FILE:LINE:TEXT",
# where TEXT ends in ": (reason)" for one the system's reason follows. A
# function of util.cpp begins at a line that starts with its head.
code_messages() {
  awk '
    /^[A-Za-z].*[a-z_0-9]+\(/ && !/;$/ { f = $0; sub(/\(.*/, "", f); sub(/.*[ *&]/, "", f); fn = f }
    FILENAME ~ /util\.cpp$/ { body[fn] = body[fn] " " $0 }
    FILENAME !~ /util\.cpp$/ { entry = entry " " $0 }
    match($0, /fail_(msg|sys|sys_stdout_failed|stream)\(([^,]*, *)?"[^"]*"/) {
      call = substr($0, RSTART, RLENGTH); text = call; sub(/^[^"]*"/, "", text); sub(/"$/, "", text)
      where = FILENAME; sub(/^.*\//, "", where); where = where ":" FNR ":"
      owner_now = FILENAME ~ /util\.cpp$/ ? fn : ""
      if (call ~ /^fail_msg/) m = text
      else if (call ~ /^fail_sys/) m = text ": (reason)"
      else { k++; owner[k] = owner_now; out[k] = where text ": unexpected EOF"; m = text ": " text ": (reason)" }
      k++; owner[k] = owner_now; out[k] = where m
    }
    END {
      for (f in body) if (index(entry, f "(")) reached[f] = 1
      do {
        more = 0
        for (g in reached) for (f in body)
          if (!(f in reached) && index(body[g], f "(")) { reached[f] = 1; more = 1 }
      } while (more)
      for (i = 1; i <= k; i++) if (owner[i] == "" || owner[i] in reached) print out[i]
    }' "$src/src/markpeek.cpp" "$src/src/parseriff.cpp" "$src/src/util.cpp"
}
# The manual's list: the tags in DIAGNOSTICS after the forms, as
# "LINE:TEXT" in the form of code_messages.
listed_messages() {
  awk '/^\.SH DIAGNOSTICS/ { on = 1; next } /^\.SH/ { on = 0 }
       on && /^The messages,/ { list = 1 }
       on && list && prev == ".TP" && /^\.BI? "/ {
         m = $0; sub(/^\.BI? "/, "", m); sub(/".*/, "", m); sub(/^ /, "", m)
         if ($0 ~ /^\.BI/) { sub(/: $/, "", m); m = m ": (reason)" }
         print NR ":" m
       }
       { prev = $0 }' "$src/man/markpeek.1.in"
}
code=$(code_messages)
listed_list=$(listed_messages)
listed=0 unprinted=()
while IFS=: read -r lineno message; do
  listed=$((listed + 1))
  if ! cut -d: -f3- <<<"$code" | grep -qxF -- "$message"; then
    wrong=$((wrong + 1))
    echo "man/markpeek.1.in:$lineno: the manual lists \"$message\", which no fail_* call of markpeek raises"
    continue
  fi
  bare=${message%: (reason)}
  if [ "$bare" = "$message" ]; then
    grep -qxF -- "$message" <<<"$messages" && continue
  else
    awk -v m="$bare: " 'index($0, m) == 1 && length($0) > length(m) { found = 1 } END { exit !found }' \
      <<<"$messages" && continue
  fi
  if [ -z "$tool_file" ]; then
    unprinted+=("$bare")
  elif ! text_of_tool "$bare"; then
    wrong=$((wrong + 1))
    echo "man/markpeek.1.in:$lineno: markpeek has no message \"$bare\""
  fi
done <<<"$listed_list"
while IFS=: read -r file lineno message; do
  cut -d: -f2- <<<"$listed_list" | grep -qxF -- "$message" && continue
  wrong=$((wrong + 1))
  echo "src/$file:$lineno: markpeek can print \"$message\", which the manual's DIAGNOSTICS does not list"
done <<<"$code"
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
if [ -n "$build" ] && [ "$broken" -eq 0 ] && { [ "$failures" -gt 0 ] || [ "$lines_wrong" -gt 0 ]; }; then
  echo "to update the documents, run: cmake --build $build --target update_docs"
fi
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ] && [ "$shown" -gt 0 ] && [ "$listed" -gt 0 ] && [ "$wrong" -eq 0 ] &&
  [ "$branches" -gt 0 ] && [ "$branch_failures" -eq 0 ]
