#!/usr/bin/env bash
# Makes the Windows ZIP from a finished build, checks what it holds, unpacks it and runs the
# unpacked rovnice.exe under the given emulator: it must write the same bytes as the build tree's.
set -euo pipefail
source "$(dirname "$0")/same_runs.sh"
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

expect_same_runs "$scratch" "$build/rovnice.exe" "$scratch/unpacked/rovnice.exe" "${emulator[@]}"
echo "packed, checked and run"
