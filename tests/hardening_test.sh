#!/usr/bin/env bash
# Reads a built rovnice's headers and checks each protection a distribution's build gives it, as
# this target's toolchain can give it:
#   hardening_test.sh TARGET PROGRAM [C-LIBRARY]
# Linux: linked with C-LIBRARY (musl or glibc; by default the one tools/targets names), static and
# position-independent (with musl everywhere; with glibc where it ships the start-up for it:
# x86-64, i686, aarch64; elsewhere static), relocations read-only, bound at start where there are
# any, a stack that cannot run code, a canary in the function with the token buffer, and on x86
# an endbr landing pad at its start.  Windows: dynamic base, high-entropy addresses, NX compatible.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tools/targets"
target=$1
program=$2
c_library=${3:-$(target_field "$target" 5)}
triple=$(target_field "$target" 3)
fail() {
  echo "$target: $*" >&2
  exit 1
}
# Skipped (77), saying why, where the tools that read the headers are missing.
for tool in "$triple-objdump" "$triple-nm" readelf; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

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
linked=$(linked_c_library "$program")
[ "$linked" = "$c_library" ] || fail "linked with $linked, not $c_library"
case $c_library:$target in
  musl:* | glibc:x86_64-linux | glibc:i686-linux | glibc:aarch64-linux)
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

# The functions a function calls through MIPS's global offset table (lw or ld t9, OFFSET(gp)): the
# disassembly names no callee there, so each slot loaded is read from the file and its address
# looked up among the symbols.
mips_table_callees() {
  local code=$1 gp slot address word
  gp=$("$triple-nm" "$program" | awk '$3 == "_gp" { print $1 }')
  [ -n "$gp" ] || fail "no _gp symbol"
  local size=4
  [ "$target" = mips64el-linux ] && size=8
  for slot in $(sed -n 's/.*l[wd][[:space:]]*t9,\(-\{0,1\}[0-9]*\)(gp).*/\1/p' <<<"$code"); do
    address=$((0x$gp + slot))
    # The slot's bytes, little-endian, as one hexadecimal number.
    word=$("$triple-objdump" -s --start-address=$address --stop-address=$((address + size)) \
      "$program" | awk 'NR > 4 { print $2 $3; exit }' | cut -c1-$((2 * size)) |
      sed 's/../& /g' | awk '{ for (i = NF; i > 0; i--) printf "%s", $i }')
    "$triple-nm" "$program" | awk -v a="$(printf '%0*x' $((2 * size)) $((0x$word)))" \
      '$1 == a { print "<" $3 ">" }'
  done
}

# The reader's token buffer: its function must check a canary before it returns.
function=_ZN7rovnice8ReadRealERNS_7ConsoleE
code=$("$triple-objdump" -d --disassemble="$function" "$program")
grep -q "<$function>:" <<<"$code" || fail "no symbol $function to look at (stripped?)"
case $target in
  mipsel-linux | mips64el-linux) callees=$(mips_table_callees "$code") ;;
  *) callees=$code ;;
esac
grep -q '__stack_chk_fail' <<<"$callees" || fail "no stack protector in $function"
case $target in
  x86_64-linux | i686-linux)
    sed -n "/<$function>:/{n;p;}" <<<"$code" | grep -q 'endbr' || fail "no endbr at $function"
    ;;
esac
echo "$target: hardened, static with $c_library"
