#include "textio/soft_extended.h"

#include <bit>
#include <cstring>
#include <utility>

namespace rovnice {
namespace {

using Uint128 = unsigned __int128;
using Fields = SoftExtended;

constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// A finite nonzero value as significand × 2^(exponent − kBias − 63) with the integer bit set; the
// exponent may fall below 1 for a subnormal.
struct Unpacked {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

Unpacked Normalize(SoftExtended x) {
  std::int32_t exponent = x.ExponentField() == 0 ? 1 : x.ExponentField();
  const int shift = std::countl_zero(x.Significand());
  return {x.Negative(), exponent - shift, x.Significand() << shift};
}

// x shifted right by count bits, any bit shifted out kept in the lowest bit (the sticky bit).
Uint128 ShiftRightJamming(Uint128 x, std::int64_t count) {
  if (count <= 0) return x;
  if (count >= 128) return x != 0 ? 1 : 0;
  const Uint128 lost = x << (128 - count);
  return (x >> count) | (lost != 0 ? 1 : 0);
}

// The one rounding step every operation ends in.  The exact result is
// (high + low / 2^64) × 2^(exponent − kBias − 63), where high has its top bit set and low holds
// the bits below (only its relation to one half and whether it is zero must be exact).  Rounds to
// nearest, ties to even, at the extended precision, or at the reduced precision of a subnormal.
SoftExtended RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t high,
                          std::uint64_t low) {
  if (exponent >= SoftExtended::kMaxExponentField) return SoftExtended::Infinity(negative);
  if (exponent < 1) {
    // Subnormal: the significand loses 1 − exponent bits, scaled as at exponent field 1.
    const Uint128 shifted = ShiftRightJamming((Uint128{high} << 64) | low, 1 - exponent);
    high = static_cast<std::uint64_t>(shifted >> 64);
    low = static_cast<std::uint64_t>(shifted);
    exponent = 0;
  }
  const bool round_up = low > kHalf || (low == kHalf && (high & 1) != 0);
  if (round_up) {
    ++high;
    if (high == 0) {  // carried out of the top bit: 2^64, one exponent step higher
      high = kHalf;
      if (++exponent >= SoftExtended::kMaxExponentField) return SoftExtended::Infinity(negative);
    } else if (exponent == 0 && (high & kHalf) != 0) {
      exponent = 1;  // a subnormal rounded up to the smallest normal
    }
  }
  return SoftExtended::FromFields(negative, exponent, high);
}

SoftExtended Zero(bool negative) {
  return SoftExtended::FromFields(negative, 0, 0);
}

// The nearest integer, ties to even, to significand / 2^count.
std::uint64_t RoundShiftRight(std::uint64_t significand, int count) {
  if (count <= 0) return significand;
  if (count > 64) return 0;  // below a quarter of the last place
  const Uint128 wide = Uint128{significand} << 64;
  const Uint128 kept = wide >> (64 + count - 1) >> 1;  // two steps: a shift by 128 is undefined
  const Uint128 rest = wide - (kept << (64 + count - 1) << 1);
  const Uint128 half = Uint128{1} << (63 + count);
  const bool round_up = rest > half || (rest == half && (kept & 1) != 0);
  return static_cast<std::uint64_t>(kept) + (round_up ? 1 : 0);
}

}  // namespace

SoftExtended::SoftExtended(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  negative_ = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) {
    // Infinity, or a not-a-number made quiet, its payload kept.
    exponent_field_ = kMaxExponentField;
    significand_ = kIntegerBit | (fraction != 0 ? kIntegerBit >> 1 : 0) | fraction << 11;
  } else if (exponent == 0) {
    *this = FromInteger(negative_, fraction);  // fraction × 2^-1074, exactly
    if (fraction != 0) exponent_field_ -= 1074;
  } else {
    exponent_field_ = exponent - 1023 + kBias;
    significand_ = kIntegerBit | fraction << 11;
  }
}

double SoftExtended::ToDouble() const {
  std::uint64_t bits = negative_ ? kIntegerBit : 0;
  if (IsNaN()) {
    bits |= 0x7FF8'0000'0000'0000ULL | ((significand_ & ~(kIntegerBit | kIntegerBit >> 1)) >> 11);
  } else if (IsInf()) {
    bits |= 0x7FF0'0000'0000'0000ULL;
  } else if (!IsZero()) {
    const Unpacked x = Normalize(*this);
    const std::int32_t exponent = x.exponent - kBias + 1023;  // the double's exponent field
    if (exponent >= 0x7FF) {
      bits |= 0x7FF0'0000'0000'0000ULL;
    } else if (exponent >= 1) {
      // Integer bit at bit 52 after rounding; a carry to 2^53 moves into the exponent field.
      bits += (static_cast<std::uint64_t>(exponent - 1) << 52) + RoundShiftRight(x.significand, 11);
      if (((bits >> 52) & 0x7FF) == 0x7FF) bits = (bits & kIntegerBit) | 0x7FF0'0000'0000'0000ULL;
    } else {
      // Subnormal double: a rounding up to 2^52 becomes the smallest normal by itself.
      bits += RoundShiftRight(x.significand, 11 + 1 - exponent);
    }
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf()) return b.IsInf() && b.Negative() != a.Negative() ? SoftExtended::NotANumber() : a;
  if (b.IsInf()) return b;
  if (a.IsZero()) return b.IsZero() ? Zero(a.Negative() && b.Negative()) : b;
  if (b.IsZero()) return a;

  Unpacked x = Normalize(a);
  Unpacked y = Normalize(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);  // x now has the larger magnitude
  }
  const Uint128 larger = Uint128{x.significand} << 64;
  // 64 guard bits and a sticky bit: enough for every rounding, including after cancellation.
  const Uint128 smaller = ShiftRightJamming(Uint128{y.significand} << 64, x.exponent - y.exponent);
  std::int32_t exponent = x.exponent;
  Uint128 sum;
  if (x.negative == y.negative) {
    sum = larger + smaller;
    if (sum < larger) {  // carried out of bit 127
      sum = ShiftRightJamming(sum, 1) | (Uint128{1} << 127);
      ++exponent;
    }
  } else {
    sum = larger - smaller;
    if (sum == 0) return Zero(false);  // exact cancellation gives +0 when rounding to nearest
    const int shift = std::countl_zero(static_cast<std::uint64_t>(sum >> 64)) +
                      ((sum >> 64) == 0 ? std::countl_zero(static_cast<std::uint64_t>(sum)) : 0);
    sum <<= shift;
    exponent -= shift;
  }
  return RoundAndPack(x.negative, exponent, static_cast<std::uint64_t>(sum >> 64),
                      static_cast<std::uint64_t>(sum));
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const bool negative = a.Negative() != b.Negative();
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf() || b.IsInf()) {
    return a.IsZero() || b.IsZero() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Zero(negative);

  const Unpacked x = Normalize(a);
  const Unpacked y = Normalize(b);
  Uint128 product = Uint128{x.significand} * y.significand;  // top bit at 126 or 127
  std::int32_t exponent = x.exponent + y.exponent - SoftExtended::kBias + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return RoundAndPack(negative, exponent, static_cast<std::uint64_t>(product >> 64),
                      static_cast<std::uint64_t>(product));
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  const bool negative = a.Negative() != b.Negative();
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf()) return b.IsInf() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  if (b.IsInf()) return Zero(negative);
  if (b.IsZero()) return a.IsZero() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  if (a.IsZero()) return Zero(negative);

  const Unpacked x = Normalize(a);
  const Unpacked y = Normalize(b);
  // quotient = x × 2^64 / y lies in (2^63, 2^65).
  const Uint128 dividend = Uint128{x.significand} << 64;
  const Uint128 quotient = dividend / y.significand;
  const std::uint64_t remainder = static_cast<std::uint64_t>(dividend - quotient * y.significand);
  std::int32_t exponent = x.exponent - y.exponent + SoftExtended::kBias;
  std::uint64_t high;
  std::uint64_t low;
  if ((quotient >> 64) != 0) {
    // 65 bits: the last one is the rounding bit, the remainder only sticky.
    high = static_cast<std::uint64_t>(quotient >> 1);
    low = (static_cast<std::uint64_t>(quotient) & 1) << 63 | (remainder != 0 ? 1 : 0);
  } else {
    // 64 bits: the remainder against half the divisor says where the rest lies.
    high = static_cast<std::uint64_t>(quotient);
    --exponent;
    const Uint128 twice = Uint128{remainder} << 1;
    low = remainder == 0           ? 0
          : twice < y.significand  ? 1
          : twice == y.significand ? kHalf
                                   : kHalf | 1;
  }
  return RoundAndPack(negative, exponent, high, low);
}

bool operator==(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return false;
  if (a.IsZero() && b.IsZero()) return true;
  return a.Negative() == b.Negative() && a.ExponentField() == b.ExponentField() &&
         a.Significand() == b.Significand();
}

bool operator<(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN() || a == b) return false;
  if (a.Negative() != b.Negative()) return a.Negative() && !(a.IsZero() && b.IsZero());
  // Same sign: compare magnitudes, exponent field first (the fields order like the values).
  const bool smaller_magnitude = a.ExponentField() != b.ExponentField()
                                     ? a.ExponentField() < b.ExponentField()
                                     : a.Significand() < b.Significand();
  return a.Negative() ? !smaller_magnitude : smaller_magnitude;
}

int BinaryExponent(SoftExtended x) {
  return Normalize(x).exponent - SoftExtended::kBias;
}

std::uint64_t RoundToInteger(SoftExtended x) {
  if (x.IsZero()) return 0;
  const Unpacked unpacked = Normalize(x);
  return RoundShiftRight(unpacked.significand, 63 - (unpacked.exponent - SoftExtended::kBias));
}

}  // namespace rovnice
