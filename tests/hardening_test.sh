#!/usr/bin/env bash
# Reads a built rovnice's headers and checks each protection a distribution's build gives it, as
# this target's toolchain can give it:
#   hardening_test.sh TARGET PROGRAM
# Linux: static and position-independent where the C library ships the start-up for it (x86-64,
# i686, aarch64; elsewhere static), relocations read-only, bound at start where there are any,
# a stack that cannot run code, a canary in the function with the token buffer, and on x86 an
# endbr landing pad at its start.  Windows: dynamic base, high-entropy addresses, NX compatible.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/targets"
target=$1
program=$2
triple=$(target_field "$target" 3)
fail() {
  echo "$target: $*" >&2
  exit 1
}

if [ "$target" = x86_64-windows ]; then
  characteristics=$("$triple-objdump" -p "$program" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
  for flag in 0x20:HIGH_ENTROPY_VA 0x40:DYNAMIC_BASE 0x100:NX_COMPAT; do
    [ $((0x$characteristics & ${flag%%:*})) -ne 0 ] || fail "not ${flag#*:} ($characteristics)"
  done
  "$triple-objdump" -h "$program" | grep -q ' \.reloc ' || fail "no relocations to move it by"
  echo "$target: dynamic base, high-entropy addresses, NX compatible"
  exit 0
fi

header=$(readelf -hlW "$program")
dynamic=$(readelf -dW "$program")
! grep -q 'INTERP' <<<"$header" || fail "not static: it names an interpreter"
case $target in
  x86_64-linux | i686-linux | aarch64-linux)
    grep -Eq 'Type: +DYN' <<<"$header" || fail "not position-independent"
    grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic" || fail "not flagged PIE"
    grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || fail "not bound at start (-z now)"
    ;;
  *)
    grep -Eq 'Type: +EXEC' <<<"$header" || fail "expected a static executable"
    ;;
esac
grep -q 'GNU_RELRO' <<<"$header" || fail "no read-only relocation segment (-z relro)"
stack=$(grep 'GNU_STACK' <<<"$header") || fail "no GNU_STACK header"
grep -Eq 'RW +0x' <<<"$stack" || fail "executable stack: $stack"

# The reader's token buffer: its function must check a canary before it returns.
function=_ZN7rovnice8ReadRealERNS_7ConsoleE
code=$("$triple-objdump" -d --disassemble="$function" "$program")
grep -q "<$function>:" <<<"$code" || fail "no symbol $function to look at (stripped?)"
grep -q '__stack_chk_fail' <<<"$code" || fail "no stack protector in $function"
case $target in
  x86_64-linux | i686-linux)
    sed -n "/<$function>:/{n;p;}" <<<"$code" | grep -q 'endbr' || fail "no endbr at $function"
    ;;
esac
echo "$target: hardened"
