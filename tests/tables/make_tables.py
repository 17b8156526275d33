#!/usr/bin/env python3
"""Writes hard_cases.h: tokens, doubles and whole runs whose exact results follow from the reading
and formatting rules alone (reading_rules.py), for the tests to check bit for bit on every build.

    python3 tests/tables/make_tables.py | clang-format --assume-filename=hard_cases.h \
        > tests/tables/hard_cases.h

Each row says why it is hard.  Rows found by searching are searched with a fixed seed, so the
file comes out the same every time.
"""

import random
import struct
from fractions import Fraction

from reading_rules import (INFINITY, double_bits, ext, floor_log2, format_fixed, read_extended,
                           to_double)


def exact(token):
    """The token's value as an exact rational."""
    negative = token.startswith("-")
    body = token.lstrip("+-")
    mantissa, _, exponent = body.replace("E", "e").partition("e")
    integer, _, fraction = mantissa.partition(".")
    value = Fraction(int((integer + fraction) or "0")) * Fraction(10) ** (
        (int(exponent) if exponent else 0) - len(fraction))
    return -value if negative else value


def from_bits(bits):
    return Fraction(struct.unpack("<d", struct.pack("<Q", bits))[0])


def significant(q, digits):
    """A token for q > 0: its first `digits` significant digits, cut, in e-notation."""
    e = 0
    while q >= 10:
        q /= 10
        e += 1
    while q < 1:
        q *= 10
        e -= 1
    return "%de%d" % (int(q * 10 ** (digits - 1)), e - (digits - 1))


def extended_fields(value):
    """Sign and exponent field, and significand, of an extended value (or infinity)."""
    if value in (INFINITY, "-" + INFINITY):
        return (0x8000 if value.startswith("-") else 0) | 0x7FFF, 1 << 63
    sign = 0x8000 if value < 0 else 0
    magnitude = abs(value)
    if magnitude == 0:
        return sign, 0
    e = max(floor_log2(magnitude), -16382)
    significand = magnitude / Fraction(2) ** (e - 63)
    assert significand.denominator == 1
    field = e + 16383 if significand >= 2 ** 63 else 0
    return sign | field, int(significand)


def two_stage_rows(rng):
    """Tokens a hair off a midpoint between two doubles: the extended value lands on the midpoint,
    which then rounds to even, the other way from a single correct rounding."""
    rows = []
    for binary_exponent in (0, 52, 100, -30, 900, -1000, -1060):
        for _ in range(5000):
            if binary_exponent < -1022:  # subnormal doubles: the fraction alone
                bits = rng.getrandbits(52) >> (-1022 - binary_exponent)
            else:
                bits = (binary_exponent + 1023) << 52 | rng.getrandbits(52)
            middle = (from_bits(bits) + from_bits(bits + 1)) / 2
            token = significant(middle, 25)
            mantissa, e = token.split("e")
            if rng.getrandbits(1):
                token = "%de%s" % (int(mantissa) + 1, e)
            value = read_extended(token)
            if to_double(value) != to_double(exact(token)):
                rows.append((token, "two-stage rounding: the correctly rounded double is %s" %
                             hex(double_bits(to_double(exact(token))))))
                break
    return rows


TOKENS = [
    # ties between two doubles, read exactly: to even
    ("9007199254740993", "2^53 + 1: a tie, to even (down)"),
    ("9007199254740995", "2^53 + 3: a tie, to even (up)"),
    ("4503599627370496.5", "2^52 + 1/2: a tie, to even (down)"),
    ("4503599627370497.5", "2^52 + 3/2: a tie, to even (up)"),
    ("-9007199254740993", "a negative tie"),
    # the accumulation of digits rounds once past 2^64
    ("18446744073709551617", "2^64 + 1: the extended tie, to even"),
    ("18446744073709551619", "2^64 + 3: the extended tie, up"),
    ("123456789012345678901234567890", "thirty digits, rounded as they accumulate"),
    # the double subnormal range and its edge
    ("2.2250738585072014e-308", "the smallest normal double"),
    ("2.2250738585072011e-308", "the largest subnormal double"),
    ("2.22507385850720113605e-308", "just below the smallest normal: rounds up to it"),
    ("4.9406564584124654e-324", "the smallest subnormal double"),
    ("2.4703282292062327e-324", "below half the smallest subnormal: zero"),
    ("2.4703282292062328e-324", "above half the smallest subnormal: rounds up to it"),
    ("7.4109846876186982e-324", "a tie between subnormals 1 and 2 units: to even"),
    ("1e-310", "a subnormal double"),
    ("-1e-320", "a negative subnormal double"),
    # 64-digit tokens
    ("1234567890123456789012345678901234567890123456789012345678901234", "64 integer digits"),
    ("9999999999999999999999999999999999999999999999999999999999999999", "64 nines"),
    (".999999999999999999999999999999999999999999999999999999999999999", "63 fraction nines"),
    ("0.00000000000000000000000000000000000000000000000000000000000001", "1e-62 in 64 bytes"),
    ("-1.23456789012345678901234567890123456789012345678901234567890e9", "a 64-byte token"),
    # each power-of-ten factor, alone and together
    ("1e27", "10^27: the largest exact small power"),
    ("1e31", "the small factor 10^31 alone"),
    ("3e-31", "dividing by the small factor alone"),
    ("1e32", "the medium factor 10^32 alone"),
    ("7e-160", "the medium factor 10^160 alone, dividing"),
    ("1.7976931348623157e308", "the largest double: small and medium factors"),
    ("1.7976931348623158e308", "rounds down to the largest double"),
    ("5e-324", "small and medium factors, dividing, into the subnormals"),
    ("1e-512", "the large factor alone: an extended value, zero as a double"),
    ("123e-4700", "all three factors, dividing: zero as a double"),
    ("1e-4940", "an extended subnormal"),
    ("1.18973149535723176e4932", "near the top of the extended range: all three factors"),
    # the 5120 limits on the effective exponent
    ("0e5119", "zero digits below the limit: zero"),
    ("0e5120", "at the limit: infinity whatever the digits"),
    ("-0e5120", "negative infinity"),
    ("0.0e5120", "a fraction digit brings it back under the limit"),
    ("1e-5119", "just above the lower limit: scaled, underflows to zero"),
    ("1e-5120", "at the lower limit: zero without scaling"),
    ("10000e-5120", "at the lower limit though the value is larger: zero"),
]


def format_rows():
    """Doubles whose two decimals come from a rounding step rather than the exact value."""
    rows = []
    for text, why in [
        ("0.015", "just below 0.015; the 17-place rounding makes the third decimal 5"),
        ("2.675", "just below 2.675; stays below after 17 places"),
        ("0.125", "an exact tie at the second decimal: half up"),
        ("1e30", "18 significant digits, then zeros"),
        ("123456789012345678", "18 digits, the last one rounded"),
        ("9.995", "just below 9.995"),
        ("99.995", "just below 99.995; the 17-place rounding reaches it"),
        ("1329227995784915725e18", "below 2^120 with 37 integer digits, 18 significant"),
        ("4503599627370495.5", "16 integer digits and a half: the decimals past 18 digits are zeros"),
        ("1e17", "scaled by 10^17 exactly"),
        ("0.0049999999999999999", "rounds up to 0.005 as a double, written 0.01"),
    ]:
        value = to_double(read_extended(text))
        rows.append((double_bits(value), format_fixed(value, False), why))
    return rows


def store_sensitive_runs():
    """Whole runs whose line changes if a stored double kept extended bits: the reader's result
    (b) or the quotient (x).  Found by scanning doubles near a tie of the formatter's third
    decimal."""
    found = {}
    for a in (3, 7, 9, 11, 13):
        for hundredths in range(1, 100):
            boundary = Fraction(hundredths * 10 + 5, 1000) - Fraction(5, 10 ** 18)
            bits = double_bits(to_double(a * boundary))
            for step in range(-40, 41):
                b = from_bits(bits + step)
                quotient = ext(b / a)
                x = to_double(quotient)
                line = format_fixed(-x, True)
                if "the quotient" not in found and format_fixed(-quotient, True) != line:
                    found["the quotient"] = (a, b, None, line)
                ulp = from_bits(bits + step + 1) - b
                for part in (Fraction(1, 4), Fraction(-1, 4)):
                    if "the value read" in found:
                        break
                    token = significant(b + part * ulp, 24)
                    read = read_extended(token)
                    if read == b or to_double(read) != b:
                        continue
                    if format_fixed(-to_double(ext(read / a)), True) != line:
                        found["the value read"] = (a, b, token, line)
    rows = []
    for what, (a, b, token, line) in sorted(found.items()):
        if token is None:
            token = exact_decimal(b)
        assert to_double(read_extended(token)) == b
        rows.append(("%d %s\\n\\n" % (a, token), "x = " + line,
                     "%s must be rounded to a double where it is stored" % what))
    return rows


def exact_decimal(q):
    """The exact decimal text of a dyadic rational q > 0."""
    digits = 0
    while (q * 10 ** digits).denominator != 1:
        digits += 1
    whole = str(int(q * 10 ** digits)).rjust(digits + 1, "0")
    return whole[:-digits] + "." + whole[-digits:] if digits else whole


def main():
    rng = random.Random(20261216)
    print("// Made by tests/tables/make_tables.py from the reading and formatting rules in exact")
    print("// rational arithmetic; do not edit by hand.")
    print("#pragma once\n\n#include <cstdint>\n\nnamespace rovnice::testing {\n")
    print("struct HardToken {\n  const char* token;\n  std::uint16_t sign_and_exponent;  // the "
          "extended value\n  std::uint64_t significand;\n  std::uint64_t double_bits;  // stored "
          "as a double, or infinity where\n  bool store_overflows;     // a finite value is "
          "too large to store\n  const char* why;\n};\n")
    print("inline constexpr HardToken kHardTokens[] = {")
    for token, why in TOKENS + two_stage_rows(rng):
        value = read_extended(token)
        assert value is not None, token
        sign_exponent, significand = extended_fields(value)
        stored = to_double(value)
        bits = double_bits(stored, negative_zero=token.startswith("-"))
        overflows = stored in (INFINITY, "-" + INFINITY) and value not in (INFINITY,
                                                                           "-" + INFINITY)
        print('    {"%s", 0x%04X, 0x%016XULL, 0x%016XULL, %s, "%s"},' %
              (token, sign_exponent, significand, bits, "true" if overflows else "false", why))
    print("};\n")
    print("struct HardFormat {\n  std::uint64_t double_bits;\n  const char* text;  // width 6, "
          "2 decimals\n  const char* why;\n};\n")
    print("inline constexpr HardFormat kHardFormats[] = {")
    for bits, text, why in format_rows():
        print('    {0x%016XULL, "%s", "%s"},' % (bits, text, why))
    print("};\n")
    print("struct StoreSensitiveRun {\n  const char* input;\n  const char* line;\n  const char* "
          "why;\n};\n")
    print("inline constexpr StoreSensitiveRun kStoreSensitiveRuns[] = {")
    for run, line, why in store_sensitive_runs():
        print('    {"%s", "%s", "%s"},' % (run, line, why))
    print("};\n\n}  // namespace rovnice::testing")


if __name__ == "__main__":
    main()
