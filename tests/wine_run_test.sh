#!/usr/bin/env bash
# The wine runner's own upkeep (cmake/toolchains/wine-run): its watchdog, which ends wine's server
# once no run needs it, lives in a session of its own, so that a timeout that kills a run's whole
# process group leaves it be, and a run that finds it gone starts another; where the kernel refuses
# setarch -R, programs still run, under plain wine, and wine's log says so; --prepare sets up and
# runs nothing.
#   wine_run_test.sh WINE_RUN PROGRAM.exe
set -euo pipefail
wine_run=$1
program=$2
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/rovnice/wine-prefix}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

# One run on "3 4", which must give the usual answer.
solves() {
  local output
  output=$(printf '3 4\n\n' | timeout -s KILL 25 "$@" "$wine_run" "$program" 2>"$scratch/err") ||
    { fail "a run failed ($?): $(cat "$scratch/err")"; return; }
  [ "$output" = $'Zadej a,b: x =  -1.33\r' ] || fail "a run wrote $(printf %q "$output")"
}

watchdog() {
  cat "$WINEPREFIX.watchdog" 2>/dev/null || true
}

alive() {
  [ -n "$1" ] && kill -0 "$1" 2>/dev/null
}

solves
first=$(watchdog)
alive "$first" || fail "no watchdog runs after a run"
[ "$(ps -o sid= -p "$first" | tr -d ' ')" = "$first" ] ||
  fail "the watchdog $first leads no session of its own"

# A run killed with its whole process group, as timeout does, in the middle of its dialogue.
# Its input, a pipe this script holds open, never ends: the program waits for the numbers.
mkfifo "$scratch/input"
exec 3<>"$scratch/input"
timeout -s KILL 5 "$wine_run" "$program" <&3 >/dev/null 2>&1 || true
exec 3>&-
alive "$first" || fail "the watchdog $first was killed with a run's process group"

# A watchdog gone is started again by the next run.
kill "$first" 2>/dev/null || true
while alive "$first"; do sleep 0.1; done
solves
second=$(watchdog)
alive "$second" || fail "no watchdog was started again after $first was gone"
[ "$second" != "$first" ] || fail "the watchdog's file still names the one that was killed"

# --prepare sets up and runs nothing: no output, and a watchdog where there was none.
kill "$second" 2>/dev/null || true
while alive "$second"; do sleep 0.1; done
prepared=$(timeout -s KILL 60 "$wine_run" --prepare 2>&1) || fail "--prepare failed ($?): $prepared"
[ -z "$prepared" ] || fail "--prepare wrote $(printf %q "$prepared")"
alive "$(watchdog)" || fail "no watchdog runs after --prepare"

# setarch -R refused: a setarch that fails as the kernel's refusal makes it fail.  The verdict is
# kept in a file of this test's own: the runs of other tests beside it, with the real setarch,
# write the shared one.
mkdir "$scratch/bin"
cat >"$scratch/bin/setarch" <<'FAKE'
#!/bin/sh
echo "setarch: failed to set personality to x86_64: Operation not permitted" >&2
exit 1
FAKE
chmod +x "$scratch/bin/setarch"
verdict=$scratch/verdict
lines=$(wc -l <"$WINEPREFIX.log" 2>/dev/null || echo 0)
solves env PATH="$scratch/bin:$PATH" ROVNICE_WINE_VERDICT="$verdict"
grep -q 'plain$' "$verdict" || fail "the refusal was not kept: $(cat "$verdict")"
tail -n +"$((lines + 1))" "$WINEPREFIX.log" | grep -q 'refuses to turn address space randomisation off' ||
  fail "the log does not say that setarch -R was refused"
[ "$failed" -eq 0 ] || exit 1
echo "the watchdog outlives a killed run's group and is started again, --prepare runs nothing; without setarch -R wine runs"
