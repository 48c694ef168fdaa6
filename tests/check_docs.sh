#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the facts the documents show against the one place each is kept,
# so that a document cannot drift from it. Usage: check_docs.sh SOURCE_DIR
# A document marks what it shows with a comment line of its own, which
# applies to what follows it:
#   <!-- check: packages LIST... -->  the next line is an apt-get install
#       line whose packages are those of the lists of .ci/packages, in
#       order (.ci/install-packages --print --list LIST, so "cross" too).
#       Every apt-get install line of a Debian package must be so marked.
#   <!-- check: names FORMAT -->  the next line names, in backquotes, the
#       platforms with a package of FORMAT, in the order of the table
#       (a "linux-" in front of a name is allowed).
#   <!-- check: rows of FILE -->  every row of the table that follows is a
#       row of FILE too.
#   <!-- check: cases -->  the table that follows has a row per RIFF WAVE
#       case of conformance/manifest.tsv (every case but those below
#       beyond/), in its order: the file in backquotes, then its kind,
#       then a column per reader; markpeek's column says "right" in every
#       row.
#   <!-- check: cases beyond -->  the same for the cases below beyond/,
#       where markpeek's column shows what it answers.
#   <!-- check: tally -->  the table that follows has a row per reader of
#       the last RIFF WAVE cases table, its name and then how many of its
#       column say right, lenient, refused, wrong, crashed and "timed
#       out".
#   <!-- check: options -->  the table that follows names in its first
#       column every option of the build (option() and CACHE variables
#       named MARKPEEK_* in CMakeLists.txt and cmake/*.cmake, and CTest's
#       BUILD_TESTING), and no other, each with its default in backquotes
#       in the second ("" for an empty one; `unset` for BUILD_TESTING,
#       which the build leaves out of the cache unless it is given).
# Every tool's version that the documents state as "CMake N.N", "g++ N"
# or "clang N" is one of the build's minimums: CMake's of a plain build
# (cmake_minimum_required in CMakeLists.txt) or of the presets
# (cmakeMinimumRequired in CMakePresets.json), the compilers' of the
# configure's check (MARKPEEK_MIN_GCC, MARKPEEK_MIN_CLANG in
# CMakeLists.txt). A version of three numbers (g++ 12.2.0) records what a
# run used, and is left alone.
# packaging/README.md names every folder of the tree in its tarball
# section (where the tree is a checkout) and every test that can skip in
# its tests section.
# bench/README.md's benchmark table, between its two bench/run markers,
# has a row for each input of bench/run, in its order; its peer table,
# between its two bench/peers/run markers, a row for each input of
# bench/peers/run and reader of bench/peers/readers.
# The platforms come from cmake/platforms.txt through .ci/platforms. Also,
# no document writes a version of markpeek by hand, so that a release
# changes none and a checkout of main (VERSION+gitYYYYMMDD.HHHHHHH) runs
# what they show: a package's file name is a glob (markpeek_*.deb,
# markpeek-*.tar.gz), and no release's number of CHANGELOG.md's headings
# is in the user's and contributor's documents (README.md,
# CONTRIBUTING.md, packaging/README.md, packaging/windows/README.txt, the
# manual and conformance/README.md; bench/README.md records the versions
# it measured, and only its file names are checked). No line of README.md,
# CONTRIBUTING.md or packaging/README.md is over 200 characters.
set -uo pipefail
src=$1
cd "$src" || exit 1
docs="README.md CONTRIBUTING.md bench/README.md packaging/README.md"
failures=0
fail() {
  failures=$((failures + 1))
  echo "$*"
}

# Every release of CHANGELOG.md, newest first, which no document names.
releases=$(packaging/version --releases | cut -d' ' -f1) || exit 1
packages=$(.ci/platforms --packages format name) || exit 1

# list NAME: the packages of one list, one a line.
list() { .ci/install-packages --print --list "$1"; }

# backquoted TEXT: the words in backquotes, one a line.
# shellcheck disable=SC2016 # the backquotes are the text searched for
backquoted() { grep -o '`[^`]*`' <<<"$1" | tr -d '`'; }

# table_after DOC LINE: the rows of the table that starts after LINE.
table_after() {
  awk -v from="$2" 'NR > from && /^\|/ { inside = 1; print; next } inside { exit }' "$1"
}

# cell N ROW: the Nth cell of a table row.
cell() { awk -F'|' -v n="$1" '{ print $(n + 1) }' <<<"$2"; }
# text N ROW: that cell without the blanks around it.
text() { cell "$1" "$2" | sed 's/^ //; s/ $//'; }
# marked_rows NAME: the rows of bench/README.md's table between the lines
# "<!-- NAME: begin -->" and "<!-- NAME: end -->", without its header.
marked_rows() {
  awk -v begin="<!-- $1: begin -->" -v end="<!-- $1: end -->" \
    '$0 == end { on = 0 } on && /^\|/ { print } $0 == begin { on = 1 }' bench/README.md | tail -n +3
}

# bench/README.md's figures are a run of bench/run --update: between its
# markers, the table's rows name bench/run's inputs, in its order.
wanted=$(sed -n 's/^  "\([^|]*\)|.*/\1/p' bench/run | tr -d '\\')
shown=$(marked_rows bench/run | while IFS= read -r row; do text 1 "$row"; done)
if [ -z "$wanted" ] || [ "$shown" != "$wanted" ]; then
  fail "bench/README.md: the rows between the bench/run markers are not those of bench/run's inputs; run bench/run --update:
$(diff <(echo "$shown") <(echo "$wanted") | grep '^[<>]')"
fi

# Its peer table is a run of bench/peers/run --update: between its markers,
# a row for each of bench/peers/run's inputs and each reader of
# bench/peers/readers, readers within inputs, in their orders.
readers=$(sed -n '/^cat <<LIST$/,/^LIST$/p' bench/peers/readers | awk -F'|' 'NF == 3 { print $2 }')
wanted=$(sed -n 's/^  "\([^|]*\)|.*/\1/p' bench/peers/run | while IFS= read -r input; do
  [ -z "$readers" ] || awk -v input="$input" '{ print input " | " $0 }' <<<"$readers"; done)
shown=$(marked_rows bench/peers/run | while IFS= read -r row; do echo "$(text 1 "$row") | $(text 2 "$row")"; done)
if [ -z "$wanted" ] || [ "$shown" != "$wanted" ]; then
  fail "bench/README.md: the rows between the bench/peers/run markers are not those of bench/peers/run's inputs and readers; run bench/peers/run --update:
$(diff <(echo "$shown") <(echo "$wanted") | grep '^[<>]')"
fi

for doc in $docs; do
  # Every apt-get line of Debian packages is marked.
  while IFS=: read -r lineno _; do
    previous=$(sed -n "$((lineno - 1))p" "$doc")
    [[ $previous == '<!-- check: packages '* ]] ||
      fail "$doc:$lineno: an apt-get install line with no '<!-- check: packages LIST -->' above it"
  done < <(grep -nE 'apt-get install [a-z]' "$doc")

  while IFS=: read -r lineno marker; do
    marker=${marker% -->}
    read -r -a words <<<"${marker#<!-- check: }"
    kind=${words[0]}
    case $kind in
    packages)
      wanted=$(for l in "${words[@]:1}"; do
        list "$l"
      done | tr '\n' ' ')
      next=$(sed -n "$((lineno + 1))p" "$doc")
      shown=$(sed -n 's/.*apt-get install //p' <<<"$next" | tr -s ' \t' ' ')
      [ "${shown% }" = "${wanted% }" ] ||
        fail "$doc:$((lineno + 1)): the packages shown are '$shown'; the lists ${words[*]:1} hold '${wanted% }'"
      ;;
    names)
      format=${words[1]}
      wanted=$(awk -v f="$format" '$1 == f { print $2 }' <<<"$packages" | uniq | tr '\n' ' ')
      next=$(sed -n "$((lineno + 1))p" "$doc")
      shown=$(backquoted "$next" | sed 's/^linux-//' | tr '\n' ' ')
      [ "$shown" = "$wanted" ] ||
        fail "$doc:$((lineno + 1)): names the platforms '$shown'; the $format packages are those of '${wanted% }'"
      ;;
    rows)
      other=${words[2]}
      while IFS= read -r row; do
        grep -qxF -- "$row" "$other" || fail "$doc:$lineno: a row that $other lacks: $row"
      done < <(table_after "$doc" "$lineno" | tail -n +3)
      ;;
    cases)
      rows=$(table_after "$doc" "$lineno")
      shown=$(tail -n +3 <<<"$rows" | while IFS= read -r row; do
        printf '%s %s\n' "$(backquoted "$(cell 1 "$row")")" "$(cell 2 "$row" | tr -d ' ')"
      done)
      if [ "${words[1]:-}" = beyond ]; then
        wanted=$(grep -v '^#' conformance/manifest.tsv | cut -f 1,2 | tr '\t' ' ' | grep '^beyond/')
      else
        wanted=$(grep -v '^#' conformance/manifest.tsv | cut -f 1,2 | tr '\t' ' ' | grep -v '^beyond/')
        cases_rows=$rows
      fi
      [ "$shown" = "$wanted" ] ||
        fail "$doc:$lineno: the cases table differs from conformance/manifest.tsv (< shown, > the manifest's); run bench/peers/conformance --update:
$(diff <(echo "$shown") <(echo "$wanted") | grep '^[<>]')"
      column=$(head -n 1 <<<"$rows" | awk -F'|' '{ for (i = 2; i < NF; i++) if ($i == " markpeek ") print i - 1 }')
      if [ -z "$column" ]; then
        fail "$doc:$lineno: the cases table has no column markpeek"
      elif [ "${words[1]:-}" != beyond ]; then
        tail -n +3 <<<"$rows" | while IFS= read -r row; do
          [ "$(cell "$column" "$row")" = " right " ] || echo "$doc:$lineno: markpeek is not right on: $row"
        done | grep . && failures=$((failures + 1))
      fi
      ;;
    tally)
      wanted=$(head -n 1 <<<"${cases_rows:-}" | awk -F'|' '{ for (i = 4; i < NF; i++) print i - 1 }' |
        while read -r n; do
          printf '| %s |' "$(text "$n" "$(head -n 1 <<<"$cases_rows")")"
          for r in right lenient refused '**wrong**' '**crashed**' 'timed out'; do
            printf ' %s |' "$(tail -n +3 <<<"$cases_rows" | R=$r awk -F'|' -v n="$n" '$(n + 1) == " " ENVIRON["R"] " " { k++ } END { print k + 0 }')"
          done
          echo
        done)
      shown=$(table_after "$doc" "$lineno" | tail -n +3)
      [ "$shown" = "$wanted" ] ||
        fail "$doc:$lineno: the tally differs from the cases table above it (< shown, > counted); run bench/peers/conformance --update:
$(diff <(echo "$shown") <(echo "$wanted") | grep '^[<>]')"
      ;;
    options)
      # shellcheck disable=SC2016 # perl's own variables
      wanted=$({
        echo 'BUILD_TESTING unset'
        perl -0777 -ne '
          while (/\boption\(\s*(MARKPEEK_\w+)\s+"[^"]*"\s+(\w+)\s*\)/g) { print "$1 $2\n" }
          while (/\bset\(\s*(MARKPEEK_\w+)\s+("[^"]*"|[^\s"]+)\s+CACHE\b/g) { print "$1 $2\n" }' \
          CMakeLists.txt cmake/*.cmake | sed 's/ "\(.\+\)"$/ \1/'
      } | LC_ALL=C sort)
      shown=$(table_after "$doc" "$lineno" | tail -n +3 | while IFS= read -r row; do
        printf '%s %s\n' "$(backquoted "$(cell 1 "$row")")" "$(backquoted "$(cell 2 "$row")" | head -n 1)"
      done | LC_ALL=C sort)
      [ "$shown" = "$wanted" ] ||
        fail "$doc:$lineno: the options table differs from the build's options (< shown, > the build's):
$(diff <(echo "$shown") <(echo "$wanted") | grep '^[<>]')"
      ;;
    *) fail "$doc:$lineno: no check named '$kind'" ;;
    esac
  done < <(grep -n '^<!-- check: ' "$doc")
done

# The tools' versions: each one the documents state is a minimum of the
# build's.
cmake_plain=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
cmake_presets=$(sed -n 's/.*"cmakeMinimumRequired": *{"major": *\([0-9]*\), *"minor": *\([0-9]*\).*/\1.\2/p' CMakePresets.json)
gcc_min=$(sed -n 's/^set(MARKPEEK_MIN_GCC \([0-9]*\))$/\1/p' CMakeLists.txt)
clang_min=$(sed -n 's/^set(MARKPEEK_MIN_CLANG \([0-9]*\))$/\1/p' CMakeLists.txt)
if [ -z "$cmake_plain" ] || [ -z "$cmake_presets" ] || [ -z "$gcc_min" ] || [ -z "$clang_min" ]; then
  fail "CMakeLists.txt, CMakePresets.json: a minimum version is not where this check reads it" \
    "(CMake '$cmake_plain', presets '$cmake_presets', g++ '$gcc_min', clang '$clang_min')"
fi
# shellcheck disable=SC2086 # $docs is one word per document
while IFS=: read -r doc lineno stated; do
  tool=${stated% *} number=${stated##* }
  case $tool in
  CMake) wanted="$cmake_plain $cmake_presets" source="cmake_minimum_required in CMakeLists.txt or cmakeMinimumRequired in CMakePresets.json" ;;
  g++) wanted=$gcc_min source="MARKPEEK_MIN_GCC in CMakeLists.txt" ;;
  *) wanted=$clang_min source="MARKPEEK_MIN_CLANG in CMakeLists.txt" ;;
  esac
  [[ " $wanted " == *" $number "* ]] ||
    fail "$doc:$lineno: states $stated, which is no minimum of the build's ($source: $wanted)"
done < <(grep -noE '(CMake [0-9]+\.[0-9]+|g\+\+ [0-9]+|clang [0-9]+)([^.0-9]|\.[^0-9]|\.?$)' $docs |
  sed -E 's/([0-9])[^0-9]*$/\1/')

# packaging/README.md's lists: its tarball section names in backquotes
# every folder of the tree (from git ls-files, where the tree is a
# checkout), and its tests section every test that CTest may count as
# skipped (a SKIP_RETURN_CODE of a CMakeLists.txt).
section() { awk -v head="$1" '/^## / { on = $0 == head; next } on' packaging/README.md; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  named=$(backquoted "$(section '## The tarball')")
  while IFS= read -r folder; do
    grep -qxF -- "$folder/" <<<"$named" ||
      fail "packaging/README.md: its tarball section does not name the folder $folder/"
  done < <(git ls-files | sed -n 's|/[^/]*$||p' | awk -F/ '{ p = $1; print p; for (i = 2; i <= NF; i++) { p = p "/" $i; print p } }' | sort -u)
fi
named=$(backquoted "$(section '## The tests')")
while IFS= read -r name; do
  grep -qxF -- "$name" <<<"$named" ||
    fail "packaging/README.md: its tests section does not name the test $name, which can skip"
done < <(cat -- */CMakeLists.txt CMakeLists.txt | tr '\n' ' ' |
  grep -oE 'set_tests_properties\([^)]*SKIP_RETURN_CODE' | sed 's/set_tests_properties(//; s/PROPERTIES.*//' | tr ' ' '\n' | grep .)

# Package file names: markpeek-*..., markpeek_*_..., never a number.
# shellcheck disable=SC2086 # $docs is one word per document
while IFS=: read -r doc lineno name; do
  fail "$doc:$lineno: $name names a version by hand; a glob (markpeek-*) works in every tree"
done < <(grep -noE 'markpeek[-_][0-9]+(\.[0-9]+)*' $docs packaging/windows/README.txt man/markpeek.1.in)
# A release's number in prose, such as "VERSION+dev" or "since VERSION":
# none of the releases of CHANGELOG.md.
for version in $releases; do
  pattern="(^|[^0-9.])${version//./\\.}"'([^0-9]|$)'
  while IFS=: read -r doc lineno _; do
    fail "$doc:$lineno: names markpeek's version $version by hand; write VERSION, or let the build put it in"
  done < <(grep -nE "$pattern" README.md CONTRIBUTING.md packaging/README.md packaging/windows/README.txt \
    man/markpeek.1.in conformance/README.md)
done

# The user's and the contributor's documents are read as text, where a
# line of paragraph length is a table cell that should be prose.
while IFS= read -r where; do
  fail "$where characters long; no line of README.md, CONTRIBUTING.md or packaging/README.md is over 200"
done < <(awk 'length > 200 { print FILENAME ":" FNR ": a line " length }' README.md CONTRIBUTING.md packaging/README.md)

echo "check_docs: $failures failed"
[ "$failures" -eq 0 ]
