#!/usr/bin/env bash
# expect_same_runs on two programs that differ: it must fail, and say so with both runs shown in
# full (the exit code, standard output and standard error of each), not stop at the first
# difference.  On two programs that agree it must pass; on two that both hang it must fail, saying
# so, within its limit.
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/same_runs.sh"
cat >"$scratch/reference" <<'PROGRAM'
#!/bin/sh
cat >/dev/null
printf 'same start, then reference\r\n'
echo 'reference error' >&2
PROGRAM
cat >"$scratch/candidate" <<'PROGRAM'
#!/bin/sh
cat >/dev/null
printf 'same start, then candidate\r\n'
echo 'candidate error' >&2
exit 3
PROGRAM
chmod +x "$scratch/reference" "$scratch/candidate"

# Run as check-artifacts runs it, under set -e: not as part of a condition, where bash ignores it.
set +e
(
  set -e
  expect_same_runs "$scratch" "$scratch/reference" "$scratch/candidate"
) 2>"$scratch/said"
status=$?
set -e
failed=0
expect_said() {
  grep -Fq -- "$1" "$scratch/said" || { echo "missing from what it said: $1"; failed=1; }
}
[ "$status" -ne 0 ] || { echo "two programs that differ passed"; failed=1; }
expect_said "differs from $scratch/reference on input 3 4"
expect_said "the reference's run:"
expect_said "the candidate's run:"
expect_said "exit 0"
expect_said "exit 3"
expect_said "reference error"
expect_said "candidate error"
expect_said "> reference..<"  # the rest of standard output, od's second line
expect_said "> candidate..<"
if [ "$failed" -ne 0 ]; then
  echo "what it said:"
  cat "$scratch/said"
  exit 1
fi
(expect_same_runs "$scratch" "$scratch/reference" "$scratch/reference") ||
  { echo "a program differs from itself"; exit 1; }

printf '#!/bin/sh\nexec sleep 600\n' >"$scratch/hangs"
chmod +x "$scratch/hangs"
set +e
(
  set -e
  RUN_LIMIT=1
  expect_same_runs "$scratch" "$scratch/hangs" "$scratch/hangs"
) 2>"$scratch/said"
status=$?
set -e
[ "$status" -ne 0 ] || { echo "two programs that both hang passed"; exit 1; }
grep -Fq "a run did not end within 1 s and was stopped" "$scratch/said" ||
  { echo "two hanging runs were not called so:"; cat "$scratch/said"; exit 1; }
echo "expect_same_runs shows both runs"
