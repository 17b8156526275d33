#!/usr/bin/env bash
# Works the table of hard cases out anew from the rules (make_tables.py) and fails on any difference
# from the checked-in hard_cases.h.  Skips (77) where Python or clang-format is missing.  The
# file name clang-format is given is the table's own, absolute, so that it takes the project's
# style wherever the build folder lies.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in python3 clang-format; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
if ! diff -u "$here/hard_cases.h" \
  <(python3 "$here/make_tables.py" | clang-format --assume-filename="$here/hard_cases.h"); then
  echo "hard_cases.h differs from what make_tables.py makes of the rules" >&2
  exit 1
fi
echo "hard_cases.h is what make_tables.py makes of the rules"
