#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks, in scratch copies of the source tree, the version a tree builds
# (cmake/version.cmake, through packaging/version and as the build reads
# it) and the number packaging/new-release gives a release:
#   a released tree             X.Y.Z, dated by its release, git or not
#   a development tree, git     X.Y.Z+gitYYYYMMDD.HHHHHHH, the commit's UTC
#                               day and first 7 hex digits, of its time
#   its git archive, no git     the same, from cmake/commit alone
#   a copy, no git              X.Y.Z+dev, dated by the newest release,
#                               with a note saying why; also a copy inside
#                               another repository's work tree, with git
#   new-release DATE            the patch for Fixed items, the minor for an
#                               Added one, the major for an Incompatible
#                               one; a VERSION not the rule's is refused
# Prints each case's outcome; exits 1 on the first failure. Without git,
# the cases of a work tree are left out, saying so, and the archive is
# made by filling in cmake/commit as git archive does. Without perl, which
# new-release's checks need, it is skipped (77).
#   check_version.sh SOURCE_DIR
set -euo pipefail
shopt -s inherit_errexit
src=$(cd "$1" && pwd)
command -v perl >/dev/null || { echo "check_version: skipped: it needs perl"; exit 77; }
have_git=1
command -v git >/dev/null || have_git=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check_version: $*" >&2
  exit 1
}

# A PATH with what packaging/version and new-release need, but no git.
mkdir "$work/nogit"
for tool in cmake dirname sh bash date sed cp rm mktemp cat grep awk cut sort tr wc head tail diff perl; do
  ln -s "$(command -v "$tool")" "$work/nogit/$tool"
done

# The committer's clock is two hours ahead of UTC, so that its day is not
# the UTC day: 00:30 on the 3rd there is 22:30 on the 2nd in UTC.
export GIT_COMMITTER_DATE="2027-01-03T00:30:00+02:00" GIT_AUTHOR_DATE="2027-01-03T00:30:00+02:00"
export GIT_COMMITTER_NAME=check GIT_COMMITTER_EMAIL=check@example.org GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@example.org
# This machine's clock is the committer's too, so that only the UTC day
# passes, whatever the zone of the machine that runs the test.
export TZ=Etc/GMT-2
unset SOURCE_DATE_EPOCH
commit_time=$(date -d "$GIT_COMMITTER_DATE" +%s)
release_midnight=$(date -u -d 2026-12-25 +%s)

# tree DIR FIRST_HEADING: a scratch repository of the source tree's files
# (the build and dist folders left out), project() at 1.1.0 and a
# CHANGELOG.md whose first heading is FIRST_HEADING, above release 1.1.0.
tree() {
  mkdir -p "$1"
  (cd "$src" && tar -c --exclude=./build --exclude=./dist --exclude=./.git --exclude=./node_modules -f - .) |
    tar -x -C "$1" -f -
  sed -i 's/^project(markpeek VERSION [0-9.]*/project(markpeek VERSION 1.1.0/' "$1/CMakeLists.txt"
  # The source may be a git archive, whose cmake/commit names its own
  # commit: each scratch tree starts from the file as git keeps it.
  printf '%s\n' '$Format:%H %ct$' >"$1/cmake/commit"
  {
    printf '# Changes in markpeek\n\n'
    [ "$2" = "## 1.1.0 (2026-12-25)" ] || printf '%s\n\n- Fixed: a fix.\n\n' "$2"
    printf '## 1.1.0 (2026-12-25)\n\n- Added: a feature.\n\n## 1.0.0 (2026-12-22)\n\n- Added: the tool.\n'
  } >"$1/CHANGELOG.md"
  [ "$have_git" -eq 1 ] || return 0
  git -C "$1" init -q
  git -C "$1" add -A
  git -C "$1" commit -q -m scratch
}

# probe DIR [PATH]: "VERSION DATE EPOCH TWEAK NOTE?" as the build reads it
# (markpeek_version), then packaging/version's version and epoch; run
# with PATH, if given.
probe() {
  local path=${2:-$PATH}
  # shellcheck disable=SC2016 # CMake's variables, for the probe script
  printf 'include(%s/cmake/version.cmake)\nmarkpeek_version(%s 1.1.0)\n%s\n' "$1" "$1" \
    'message("${MARKPEEK_VERSION} ${MARKPEEK_DATE} ${MARKPEEK_EPOCH} ${MARKPEEK_VERSION_TWEAK} note:${MARKPEEK_VERSION_NOTE}")' \
    >"$work/probe.cmake"
  PATH=$path cmake -P "$work/probe.cmake" 2>&1 | sed 's/ note:..*/ note/; s/ note:$//'
  PATH=$path sh "$1/packaging/version"
  PATH=$path sh "$1/packaging/version" --epoch
}

# expect NAME GOT WANTED
expect() {
  [ "$2" = "$3" ] || fail "$1: got
$2
instead of
$3"
  echo "check_version: $1: $(head -n 1 <<<"$3")"
}

tree "$work/released" "## 1.1.0 (2026-12-25)"
expect "a released tree" "$(probe "$work/released")" "1.1.0 2026-12-25 $release_midnight 0
1.1.0
$release_midnight"

tree "$work/dev" "## Unreleased"
if [ "$have_git" -eq 1 ]; then
  hash=$(git -C "$work/dev" rev-parse HEAD)
else
  hash=0123456789abcdef0123456789abcdef01234567
fi
dev="1.1.0+git20270102.${hash:0:7}"
wanted="$dev 2027-01-02 $commit_time 1
$dev
$commit_time"
mkdir "$work/archive"
if [ "$have_git" -eq 1 ]; then
  expect "a development tree with git" "$(probe "$work/dev")" "$wanted"
  expect "SOURCE_DATE_EPOCH given" "$(SOURCE_DATE_EPOCH=42 sh "$work/dev/packaging/version" --epoch)" 42
  git -C "$work/dev" archive HEAD | tar -x -C "$work/archive"
else
  echo "check_version: no git: the cases of a work tree are left out"
  (cd "$work/dev" && tar -c -f - .) | tar -x -C "$work/archive"
  printf '%s %s\n' "$hash" "$commit_time" >"$work/archive/cmake/commit"
fi
expect "its git archive without git" "$(probe "$work/archive" "$work/nogit")" "$wanted"

dev_copy="1.1.0+dev 2026-12-25 $release_midnight 1 note
1.1.0+dev
$release_midnight"
mkdir "$work/copy"
(cd "$work/dev" && tar -c --exclude=./.git -f - .) | tar -x -C "$work/copy"
expect "a copy without git" "$(probe "$work/copy" "$work/nogit")" "$dev_copy"
if [ "$have_git" -eq 1 ]; then
  # Inside another repository's work tree, git's commit is that one's.
  mkdir "$work/dev/inner"
  (cd "$work/copy" && tar -c -f - .) | tar -x -C "$work/dev/inner"
  expect "a copy inside another work tree, with git" "$(probe "$work/dev/inner")" "$dev_copy"
fi

# new-release DATE on the Unreleased items of each row: ITEMS|WANTED.
while IFS='|' read -r items wanted; do
  rm -rf "$work/release"
  tree "$work/release" "## Unreleased"
  perl -0pi -e "s/- Fixed: a fix\.\n/$items/" "$work/release/CHANGELOG.md"
  (cd "$work/release" && bash packaging/new-release 2027-01-04 >"$work/out" 2>&1) ||
    { cat "$work/out"; fail "new-release refused the items '$items'"; }
  got="$(sed -n 3p "$work/release/CHANGELOG.md") $(grep -o '^project(markpeek VERSION [0-9.]*' "$work/release/CMakeLists.txt") $(sh "$work/release/packaging/version")"
  expect "new-release, items '$items'" "$got" "## $wanted (2027-01-04) project(markpeek VERSION $wanted $wanted"
done <<'EOF'
- Fixed: a fix.\n- Fixed: another.\n|1.1.1
- Fixed: a fix.\n- Added: an option.\n|1.2.0
- Changed: a message.\n|1.2.0
- Added: an option.\n- Incompatible: a listing.\n- Fixed: a fix.\n|2.0.0
EOF

# Refusals: a number that is not the rule's, and an item of no kind.
tree "$work/refuse" "## Unreleased"
perl -0pi -e 's/- Fixed: a fix\.\n/- Added: an option.\n/' "$work/refuse/CHANGELOG.md"
cp "$work/refuse/CHANGELOG.md" "$work/kept"
! (cd "$work/refuse" && bash packaging/new-release 1.1.1 2027-01-04 >"$work/out" 2>&1) ||
  fail "new-release 1.1.1 released an Added item"
grep -q 'make 1.1.0.s successor 1.2.0 (the next minor' "$work/out" ||
  { cat "$work/out"; fail "new-release 1.1.1 does not say that the rule gives 1.2.0, and why"; }
cmp -s "$work/kept" "$work/refuse/CHANGELOG.md" || fail "the refused new-release changed CHANGELOG.md"
echo "check_version: new-release 1.1.1 for an Added item: $(cat "$work/out")"
perl -0pi -e 's/- Added: an option\.\n/- Removed: an option.\n/' "$work/refuse/CHANGELOG.md"
! (cd "$work/refuse" && bash packaging/new-release 2027-01-04 >"$work/out" 2>&1) ||
  fail "new-release released a Removed item"
grep -q "no kind the numbering rule knows" "$work/out" || { cat "$work/out"; fail "new-release does not name the Removed item's kind"; }
echo "check_version: new-release refuses an item of no known kind"
