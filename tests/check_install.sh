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
test -x "$prefix/bin/$tool"
test -f "$prefix/share/man/man1/markpeek.1.gz"
test -f "$prefix/share/doc/markpeek/copyright"
test -f "$prefix/share/doc/markpeek/changelog.gz"
"$@" "$prefix/bin/$tool" "$example" >/dev/null
echo "installed: bin/$tool share/man/man1/markpeek.1.gz share/doc/markpeek/{copyright,changelog.gz}"
