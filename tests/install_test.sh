#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the program, which runs,
# and the manual page, which renders without a warning.
set -euo pipefail
build=$1
shift
emulator=("$@")  # the command that runs a program built for another processor, if any
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/rovnice"
test "$(printf '3 4\n\n' | "${emulator[@]}" "$prefix/bin/rovnice")" = "$(printf 'Zadej a,b: x =  -1.33\r\n')"
page="$prefix/share/man/man1/rovnice.1"
test -f "$page"
warnings=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
grep -q 'Zadne reseni' <(groff -man -Tutf8 "$page" 2>/dev/null)
echo "installed and rendered"
