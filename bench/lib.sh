# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What bench/run, bench/peers/run and bench/peers/conformance share; each
# sources it from the top of the source tree.

# quantile FILE Q: the Q-quantile (0 to 1) of the numbers of FILE, one a
# line, interpolated between the two nearest.
quantile() {
  sort -g "$1" | awk -v q="$2" '{ v[NR] = $1 } END {
    h = (NR - 1) * q; i = int(h); f = h - i
    printf "%.6g", v[i + 1] + (i + 1 < NR ? f * (v[i + 2] - v[i + 1]) : 0) }'
}

# update_readme NAME REPORT [FILE]: the lines of FILE (bench/README.md
# unless given) between "<!-- NAME: begin -->" and "<!-- NAME: end -->"
# give way to the file REPORT; fails, changing nothing, unless each marker
# is there once.
update_readme() {
  local edited file=${3:-bench/README.md}
  edited=$(mktemp)
  if ! awk -v begin="<!-- $1: begin -->" -v end="<!-- $1: end -->" -v report="$2" '
    $0 == end { skip = 0; ends++ }
    !skip { print }
    $0 == begin { while ((getline line < report) > 0) print line; skip = 1; begins++ }
    END { if (begins != 1 || ends != 1) exit 1 }' "$file" >"$edited"; then
    rm -f "$edited"
    echo "bench: $file lacks its $1 markers" >&2
    return 1
  fi
  cp "$edited" "$file"
  rm -f "$edited"
  echo "bench: $file updated" >&2
}

# peer_readers DIR: puts the other readers in place (bench/peers/install)
# and the release build of markpeek, sets what their adapters need, with
# their files in DIR, and fills the array readers with a line per reader,
# as bench/peers/readers prints them.
peer_readers() {
  local list
  bench/peers/install >&2
  cmake --workflow --preset default >/dev/null
  export NODE_PATH=$PWD/$1/node_modules
  # Audio::Wav tries Inline::C each time it loads; its files go here, not
  # in the source tree.
  export PERL_INLINE_DIRECTORY=$PWD/$1/inline
  mkdir -p "$PERL_INLINE_DIRECTORY"
  list=$(bench/peers/readers "$1")
  # shellcheck disable=SC2034 # the caller's array
  mapfile -t readers <<<"$list"
}
