#!/usr/bin/env python3
"""The program's reading and formatting rules worked out in exact rational arithmetic.

Every extended step is an exact rational rounded to a 64-bit significand (nearest, ties to even,
with the x87 format's exponent range and subnormals); every store into a double is a rounding to
53 bits.  Nothing here calls a floating-point conversion of the machine, so the tables it makes
are independent of the code they check.  Imported by the table generators beside it.
"""

from fractions import Fraction

EXTENDED = (64, -16382, 16384)  # significand bits, least normal exponent, overflow exponent
DOUBLE = (53, -1022, 1024)

INFINITY = "inf"  # an infinite result, kept apart from the rationals


def floor_log2(q):
    """The largest e with 2^e <= q, for a positive rational q."""
    e = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** e > q:
        e -= 1
    elif Fraction(2) ** (e + 1) <= q:
        e += 1
    return e


def round_to(q, fmt):
    """q rounded to the nearest value of the format (ties to even); INFINITY past its range."""
    if q == INFINITY or q == "-" + INFINITY:
        return q
    if q == 0:
        return q
    negative = q < 0
    magnitude = -q if negative else q
    bits, least, overflow = fmt
    e = max(floor_log2(magnitude), least)
    ulp = Fraction(2) ** (e - bits + 1)
    units, rest = divmod(magnitude, ulp)
    half = Fraction(1, 2) * ulp
    if rest > half or (rest == half and units % 2 == 1):
        units += 1
    result = units * ulp
    if result >= Fraction(2) ** overflow:
        return "-" + INFINITY if negative else INFINITY
    return -result if negative else result


def ext(q):
    return round_to(q, EXTENDED)


def to_double(q):
    return round_to(q, DOUBLE)


SMALL = [ext(Fraction(10) ** k) for k in range(32)]
MEDIUM = [ext(Fraction(10) ** (32 * k)) for k in range(16)]
LARGE = [ext(Fraction(10) ** (512 * k)) for k in range(10)]


def scale(value, exponent):
    """value × 10^exponent as three rounded factors, for |exponent| < 5120."""
    magnitude = abs(exponent)
    for table, index in ((SMALL, magnitude % 32), (MEDIUM, (magnitude // 32) % 16),
                         (LARGE, magnitude // 512)):
        if index == 0:
            continue
        value = ext(value * table[index]) if exponent > 0 else ext(value / table[index])
        if value == INFINITY:
            return value
    return value


def read_extended(token):
    """The extended value of a valid number token, or INFINITY (signed); None where it overflows
    the extended range."""
    negative = token.startswith("-")
    body = token.lstrip("+-")
    mantissa, _, exponent_part = body.replace("E", "e").partition("e")
    integer, _, fraction = mantissa.partition(".")
    value = Fraction(0)
    for digit in integer + fraction:
        value = ext(ext(value * 10) + int(digit))
    exponent = (int(exponent_part) if exponent_part else 0) - len(fraction)
    if exponent >= 5120:
        value = INFINITY
    elif exponent <= -5120:
        value = Fraction(0)
    else:
        value = scale(value, exponent)
        if value == INFINITY:
            return None
    if negative:
        return "-" + INFINITY if value == INFINITY else -value
    return value


def double_bits(value, negative_zero=False):
    """The IEEE 754 bits of a double-representable rational, or of an infinity."""
    if value in (INFINITY, "-" + INFINITY):
        return (0xFFF0000000000000 if value.startswith("-") else 0x7FF0000000000000)
    sign = 1 << 63 if value < 0 or (value == 0 and negative_zero) else 0
    magnitude = abs(value)
    if magnitude == 0:
        return sign
    e = floor_log2(magnitude)
    if e < -1022:  # subnormal
        return sign | int(magnitude / Fraction(2) ** -1074)
    fraction = magnitude / Fraction(2) ** e - 1
    return sign | (e + 1023) << 52 | int(fraction * 2 ** 52)


def format_fixed(x, negative):
    """The width-6, 2-decimal field of a double x (a rational), sign from the sign bit."""
    m = abs(x)
    e10 = 0
    if m >= 10:
        while True:
            b = floor_log2(m)
            product = ((b + 2 ** 15) % 2 ** 16 - 2 ** 15) * 19728  # 16-bit signed operand
            k = product >> 16
            if k == 0:
                break
            e10 += k
            m = scale(m, -k)
    t = ext(m * SMALL[17])
    units, rest = divmod(t, 1)
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and units % 2 == 1):
        units += 1
    digits = list(("1" if units >= 10 ** 18 else "0") + "%018d" % (units % 10 ** 18))
    if e10 > 35:
        return None  # scientific notation: not tabled here
    n = e10 + 3
    if n >= 18:
        digits += ["0"] * (n - 18)
    elif digits[n + 1] >= "5":
        i = n
        while digits[i] == "9":
            digits[i] = "0"
            i -= 1
        digits[i] = chr(ord(digits[i]) + 1)
    first = 0 if digits[0] != "0" else 1
    integer_count = n - 2 + 1 - first
    text = "".join(digits[first:first + integer_count]) + "." + "".join(
        digits[first + integer_count:first + integer_count + 2])
    text = ("-" if negative else "") + text
    return text.rjust(6)
