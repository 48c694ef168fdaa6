#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every line of conformance/manifest.tsv against the points its file
# holds, read by tests/held_points.pl from the definition in
# conformance/README.md rather than from the writer of the cases:
#   check_held.sh SOURCE_DIR WORK_DIR
# makes the made/ cases into WORK_DIR with conformance/run --make, then
# fails, naming the line, when a line's points differ from its file's in
# number, value or order. Skipped (status 77) without perl.
set -euo pipefail
src=$1 work=$2
command -v perl >/dev/null || { echo "check_held: skipped: it needs perl"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
bash "$src/conformance/run" --make "$work"
perl "$src/tests/held_points.pl" --check "$src/conformance" "$work"
