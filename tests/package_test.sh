#!/usr/bin/env bash
# Makes the Debian package and the tarball from a finished build, checks the package with lintian,
# unpacks both and runs the unpacked program: it must write the same bytes as the build tree's.
set -euo pipefail
source "$(dirname "$0")/same_runs.sh"
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch" -G "DEB;TGZ" >/dev/null
deb=$(echo "$scratch"/rovnice_*_*.deb)
tarball=$(echo "$scratch"/rovnice_*.tar.gz)
if ! findings=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "$findings" >&2
  exit 1
fi

dpkg-deb -x "$deb" "$scratch/deb"
mkdir "$scratch/tgz"
tar -xzf "$tarball" -C "$scratch/tgz" --strip-components=1
expected_files='./usr/bin/rovnice
./usr/share/doc/rovnice/changelog.gz
./usr/share/doc/rovnice/copyright
./usr/share/lintian/overrides/rovnice
./usr/share/man/man1/rovnice.1.gz'
test "$(cd "$scratch/deb" && find . -type f | sort)" = "$expected_files"
test "$(cd "$scratch/tgz" && find . -type f | sed 's|^\./|./usr/|' | sort)" = "$expected_files"
zcat "$scratch/deb/usr/share/man/man1/rovnice.1.gz" | groff -ww -z -man

for program in "$scratch/deb/usr/bin/rovnice" "$scratch/tgz/bin/rovnice"; do
  expect_same_runs "$scratch" "$build/rovnice" "$program"
done
echo "packaged, checked and run"
