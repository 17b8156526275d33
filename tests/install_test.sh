#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the program, which runs,
# and the manual page, which renders without a warning.
set -euo pipefail
build=$1
name=$2  # the program's file name: rovnice, or rovnice.wasm
shift 2
emulator=("$@")  # the command that runs a program built for another processor, if any
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/$name"
# One run of the installed program, stopped after 20 s: it takes a few milliseconds.
status=0
output=$(printf '3 4\n\n' | timeout -s KILL 20 "${emulator[@]}" "$prefix/bin/$name") || status=$?
[ "$status" -ne 137 ] || { echo "the installed program had not ended within 20 s on \"3 4\"" >&2; exit 1; }
[ "$status" -eq 0 ] && [ "$output" = "$(printf 'Zadej a,b: x =  -1.33\r')" ] ||
  { echo "the installed program wrote $(printf %q "$output") and ended with $status on \"3 4\"" >&2; exit 1; }
page="$prefix/share/man/man1/rovnice.1"
test -f "$page"
if ! command -v groff >/dev/null; then
  echo "installed; the manual page is not rendered: groff is missing"
  exit 77
fi
warnings=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
rendered=$(groff -man -Tutf8 "$page" 2>/dev/null)
grep -q 'Zadne reseni' <<<"$rendered"
# The footer names the project's one version.
source "$(dirname "$0")/../tools/targets"
version=$(project_version "$(dirname "$0")/..")
tail -n 1 <<<"$rendered" | grep -q "rovnice $version" ||
  { echo "the manual page's footer does not name rovnice $version" >&2; exit 1; }
# whatis and apropos show the NAME line as man-db's lexgrog reads it.
if ! command -v lexgrog >/dev/null; then
  echo "installed and rendered; the NAME line is not checked: lexgrog (man-db) is missing"
  exit 77
fi
name_line=$(lexgrog "$page")
expected="$page: \"rovnice - solve the linear equation a*x + b = 0\""
[ "$name_line" = "$expected" ] ||
  { echo "whatis would show: $name_line; expected: $expected" >&2; exit 1; }
echo "installed and rendered"
