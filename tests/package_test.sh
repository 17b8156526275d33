#!/usr/bin/env bash
# Packs a finished build as a release would (tools/package) and checks the artifacts as a user gets
# them (tools/check-artifacts): what they hold, lintian's and rpmlint's verdicts, and the unpacked
# or installed program, which must write the same bytes as the build tree's.
#   package_test.sh TARGET BUILD PROGRAM [EMULATOR...]
set -euo pipefail
tools=$(cd "$(dirname "$0")/../tools" && pwd)
target=$1
build=$2
program=$3
shift 3
# Skipped (77), saying why, where a packing or checking tool is missing.
triple=$(source "$tools/targets" && target_field "$target" 3)
needed=(cmake "$triple-strip" readelf gzip tar)
case $target in
  x86_64-windows) needed=(cmake "$triple-strip" python3) ;;
  wasm32-wasi) needed=(cmake llvm-strip-19 wasm-opt esbuild rsvg-convert node npm tar groff python3) ;;
  *) needed+=(dpkg-deb dpkg-query lintian groff rpmbuild rpmlint pacman bsdtar zstd) ;;
esac
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
# The web page's check runs it in Chromium, driven by puppeteer-core.
if [ "$target" = wasm32-wasi ]; then
  command -v chromium >/dev/null || { echo "skipped: chromium is missing"; exit 77; }
  [ -f "$tools/../tests/browser/node_modules/puppeteer-core/package.json" ] ||
    { echo "skipped: puppeteer-core is missing (tools/check-toolchain --browser installs it)"; exit 77; }
fi
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT
"$tools/package" "$target" "$build" "$dist"
"$tools/check-artifacts" "$target" "$program" "$dist" "$@"
