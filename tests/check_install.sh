#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks what lands where: the
# files of packaging/layout's "install" (a Windows build's: "windows") and
# nothing else (what one package format wants is added by that package,
# not by the install); the installed tool must list the
# installed example as EXAMPLE_LISTING shows. With DESTDIR set, the build
# installs there under its own prefix instead, as a distribution stages
# it, and nothing may land in DESTDIR outside that prefix.
# Usage: check_install.sh BUILD_DIR EXAMPLE_LISTING TOOL_FILE_NAME [EMULATOR...]
# A cross build's tool runs under the emulator named after its file name.
set -eu
build=$1 listing=$2 tool=$3
shift 3
if [ -n "${DESTDIR:-}" ]; then
  root=$DESTDIR
  prefix=$root$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
  cmake --install "$build" >/dev/null
else
  root=$(mktemp -d)
  prefix=$root
  trap 'rm -rf "$root"' EXIT
  cmake --install "$build" --prefix "$prefix" >/dev/null
fi
case $tool in
*.exe) layout=windows program=$tool ;;
*) layout=install program=bin/$tool ;;
esac
files=$(awk -v f=$layout '!/^#/ { for (i = 2; i <= NF; i++) if ($i == f) print $1 }' \
  "$(dirname "$0")/../packaging/layout")
for f in $files; do
  test -f "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
# The layout's paths as find names them from the root.
inside=${prefix#"$root"}
expected=$(for f in $files; do echo ".$inside/$f"; done)
extra=$(cd "$root" && find . ! -type d | grep -vxF "$expected") &&
  { echo "installed beyond the layout:" $extra; exit 1; }
test -x "$prefix/$program"
example=$(printf '%s\n' $files | grep 'markers\.wav$')
"$@" "$prefix/$program" "$prefix/$example" | cmp - "$listing" ||
  { echo "the installed tool does not list the installed example as $listing shows"; exit 1; }
echo "installed:" $files
