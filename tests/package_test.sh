#!/usr/bin/env bash
# Packs a finished build as a release would (tools/package) and checks the artifacts as a user gets
# them (tools/check-artifacts): what they hold, lintian's verdict, and the unpacked program, which
# must write the same bytes as the build tree's.
#   package_test.sh TARGET BUILD PROGRAM [EMULATOR...]
set -euo pipefail
tools=$(cd "$(dirname "$0")/../tools" && pwd)
target=$1
build=$2
program=$3
shift 3
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT
"$tools/package" "$target" "$build" "$dist"
"$tools/check-artifacts" "$target" "$program" "$dist" "$@"
