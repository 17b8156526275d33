#!/usr/bin/env bash
# Makes the Windows ZIP from a finished build, checks what it holds, unpacks it and runs the
# unpacked rovnice.exe under the given emulator: it must write the same bytes as the build tree's.
set -euo pipefail
build=$1
shift
emulator=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch" -G ZIP >/dev/null
zip=$(echo "$scratch"/rovnice_*_Windows-x86_64.zip)
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
test "$(cd "$scratch/unpacked" && find . -type f | sort)" = './LICENSE
./README.md
./rovnice.exe'
cmp "$scratch/unpacked/README.md" "$(dirname "$0")/../README.md"

# Each run: standard output, standard error and the exit code, as one text.
run() {
  local program=$1 input=$2
  local status=0
  printf '%b' "$input" | "${emulator[@]}" "$program" >"$scratch/out" 2>"$scratch/err" || status=$?
  printf 'exit %s\n' "$status"
  od -An -c "$scratch/out" "$scratch/err"
}
for input in '3 4\n\n' '1 -1.26e50\n\n' '0 0\n' '3,4\n5\n'; do
  if [ "$(run "$scratch/unpacked/rovnice.exe" "$input")" != "$(run "$build/rovnice.exe" "$input")" ]; then
    echo "the unpacked rovnice.exe differs from the build's on input $input" >&2
    exit 1
  fi
done
echo "packed, checked and run"
