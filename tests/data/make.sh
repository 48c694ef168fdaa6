#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes the fixtures in this folder with independent writers: libsndfile
# (Debian's libsndfile1-dev) and the npm package wavefile. Neither the build
# nor the tests need these tools; the files they made are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -std=c11 -O2 -o "$work/make_libsndfile" "$here/make_libsndfile.c" -lsndfile -lm
"$work/make_libsndfile" "$here"

(cd "$work" && npm init -y >/dev/null && npm install --silent wavefile@11.0.0 >/dev/null)
NODE_PATH="$work/node_modules" node "$here/make_wavefile.cjs" "$here"
