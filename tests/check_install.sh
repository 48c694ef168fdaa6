#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks what lands where.
# Usage: check_install.sh BUILD_DIR EXAMPLE_WAV TOOL_FILE_NAME [EMULATOR...]
# A cross build's tool runs under the emulator named after its file name.
set -eu
build=$1 example=$2 tool=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
case $tool in
*.exe) # the layout of the Windows zip
  files="$tool README.md LICENSE markpeek.txt" ;;
*)
  files="bin/$tool share/man/man1/markpeek.1.gz share/doc/markpeek/copyright
         share/doc/markpeek/changelog.gz" ;;
esac
for f in $files; do
  test -f "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
test -x "$prefix/${files%% *}"
"$@" "$prefix/${files%% *}" "$example" >/dev/null
echo "installed:" $files
