#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page must render with groff's man macros and no warning at
# all. With TEXT, the page rendered as plain text (the Windows zip's
# markpeek.txt) must read well: no hyphen that splits a word (U+2010), no
# double blank that justification spreads between words (the examples
# and a tag's gap excepted), and every command the page joins with \~ on
# one line. TEXT is what man shows at MANWIDTH=80 (groff's line length
# for a man page on a terminal, 78n, less man's blank lines at the top and
# the bottom), so no line of it may be wider than 80 columns.
# Usage: check_man.sh PAGE [TEXT]
out=$(groff -man -ww -z "$1" 2>&1) || { printf '%s\n' "$out"; exit 1; }
[ -z "$out" ] || { printf '%s\n' "$out"; exit 1; }
[ $# -ge 2 ] || exit 0
text=$2
status=0
if grep -n "$(printf '\342\200\220')" "$text"; then
  echo "$text: a word split by hyphenation"
  status=1
fi
# Columns are characters, so the count needs a UTF-8 locale.
if LC_ALL=C.UTF-8 grep -n '^.\{81,\}' "$text"; then
  echo "$text: lines wider than 80 columns"
  status=1
fi
# Lines of prose: not those of an example, and less the first gap, which
# follows a tag such as the 0 and 1 of EXIT STATUS.
gaps=$(sed -e 's/^ *//' -e '/^\$ /d' -e '/^> /d' -e '/^[A-Z]:\\> /d' -e '/^PS> /d' \
  -e 's/^[^ ]*  *//' "$text" | grep -n '[^ ]  [^ ]')
if [ -n "$gaps" ]; then
  printf '%s\n' "$gaps"
  echo "$text: double blanks between words"
  status=1
fi
# The commands kept whole: the words joined by \~ in the page.
grep -o '[^ "]*\\~[^ "]*' "$1" | sed -e 's/\\~/ /g' -e 's/\\-/-/g' -e 's/\\(dq/"/g' \
  -e 's/^\.[A-Z]* //' -e 's/^(//' -e 's/[,)]*$//' | sort -u |
  while IFS= read -r command; do
    if ! grep -qF -- "$command" "$text"; then
      echo "$text: '$command' is split across lines"
      exit 1
    fi
  done || status=1
exit $status
