#!/usr/bin/env bash
# Reads the map of rovnice's static link and checks that no part of the C++ run-time is in the
# program: no member of libstdc++ or libsupc++ (exception handling, operator new, iostreams), only
# what the C library and the compiler's own helpers give:
#   no_cxx_runtime_test.sh MAP
set -euo pipefail
source "$(dirname "$0")/../tools/targets"
map=$1
[ -s "$map" ] || { echo "no link map at $map" >&2; exit 1; }
members=$(archive_members "$map")
[ -n "$members" ] || { echo "no archive member listed in $map: not a map of a static link?" >&2; exit 1; }
if runtime=$(grep -E '/lib(std|sup)c\+\+\.a\(' <<<"$members"); then
  echo "the program takes parts of the C++ run-time:" >&2
  echo "$runtime" >&2
  exit 1
fi
echo "taken from archives: $(sed 's/(.*//' <<<"$members" | sort -u | xargs -n1 basename | paste -sd' ' -)"
