#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks what lands where.
# Usage: check_install.sh BUILD_DIR EXAMPLE_WAV
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/markpeek"
test -f "$prefix/share/man/man1/markpeek.1.gz"
test -f "$prefix/share/doc/markpeek/copyright"
test -f "$prefix/share/doc/markpeek/changelog.gz"
"$prefix/bin/markpeek" "$2" >/dev/null
echo "installed: bin/markpeek share/man/man1/markpeek.1.gz share/doc/markpeek/{copyright,changelog.gz}"
