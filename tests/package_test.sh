#!/usr/bin/env bash
# Packs a finished build as a release would (tools/package), checks what each archive holds and
# the Debian package with lintian, unpacks them as a user would (tar into a prefix, dpkg-deb,
# unzip) and runs the unpacked program under the build's emulator, if any: it must write the same
# bytes as the build tree's.
#   package_test.sh TARGET PROGRAM [EMULATOR...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/same_runs.sh"
source "$here/../tools/targets"
target=$1
program=$2
shift 2
emulator=("$@")
arch=$(target_field "$target" 4)
version=$(sed -n 's/^project(rovnice VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$here/../tools/package" "$target" "$program" "$scratch/dist"

listing() { (cd "$1" && find . | LC_ALL=C sort); }
if [ "$arch" = - ]; then
  mkdir "$scratch/unpacked"
  (cd "$scratch/unpacked" && python3 -m zipfile -e "$scratch/dist/rovnice-$version-$target.zip" .)
  folder=./rovnice-$version-$target
  test "$(listing "$scratch/unpacked")" = ".
$folder
$folder/LICENSE
$folder/README.md
$folder/rovnice.exe"
  cmp "$scratch/unpacked/$folder/README.md" "$here/../README.md"
  expect_same_runs "$scratch" "$program" "$scratch/unpacked/$folder/rovnice.exe" "${emulator[@]}"
  echo "packed, checked and run"
  exit 0
fi

deb=$scratch/dist/rovnice_${version}_$arch.deb
if ! findings=$(lintian --fail-on error,warning "$deb" 2>/dev/null); then
  echo "$findings" >&2
  exit 1
fi
test "$(dpkg-deb -f "$deb" Architecture)" = "$arch"
# The static link's libraries by their source packages: the C library's and GCC's (for a cross
# build, Debian's cross-toolchain packages that build them).
built_using=$(dpkg-deb -f "$deb" Built-Using)
grep -Eq '(^|, )(glibc|cross-toolchain-base(-ports)?) \(= [^)]+\)' <<<"$built_using"
grep -Eq '(^|, )gcc-[0-9]+(-cross(-ports)?)? \(= [^)]+\)' <<<"$built_using"
dpkg-deb -x "$deb" "$scratch/deb"
test "$(listing "$scratch/deb")" = ".
./usr
./usr/bin
./usr/bin/rovnice
./usr/share
./usr/share/doc
./usr/share/doc/rovnice
./usr/share/doc/rovnice/changelog.gz
./usr/share/doc/rovnice/copyright
./usr/share/lintian
./usr/share/lintian/overrides
./usr/share/lintian/overrides/rovnice
./usr/share/man
./usr/share/man/man1
./usr/share/man/man1/rovnice.1.gz"
zcat "$scratch/deb/usr/share/man/man1/rovnice.1.gz" | groff -ww -z -man

# The tarball unpacks into a prefix as it is, its one top folder stripped.
tarball=$scratch/dist/rovnice-$version-$target.tar.gz
test "$(tar -tzf "$tarball" | cut -d/ -f1 | sort -u)" = "rovnice-$version-$target"
mkdir "$scratch/prefix"
tar -xzf "$tarball" --strip-components=1 -C "$scratch/prefix"
test "$(listing "$scratch/prefix")" = ".
./bin
./bin/rovnice
./share
./share/doc
./share/doc/rovnice
./share/doc/rovnice/LICENSE
./share/doc/rovnice/README.md
./share/man
./share/man/man1
./share/man/man1/rovnice.1"

for candidate in "$scratch/deb/usr/bin/rovnice" "$scratch/prefix/bin/rovnice"; do
  expect_same_runs "$scratch" "$program" "$candidate" "${emulator[@]}"
done
echo "packed, checked and run"
