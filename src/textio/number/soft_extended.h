// The extended-precision real in software: sign, 15-bit biased exponent and a 64-bit significand
// with an explicit integer bit, every operation rounded to nearest, ties to even.  It gives the
// same bits as the x87 80-bit format on any processor and byte order, using only 64-bit integers
// and the wide arithmetic of wide_arithmetic.h.
//
// Shaped as Berkeley SoftFloat is: each operation unpacks its operands, works on magnitudes
// (adding and subtracting apart), and ends in one round-and-pack step; the conversion to double
// ends in its own round-and-pack step for the double format.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <utility>

#include "textio/number/wide_arithmetic.h"
#include "textio/port/system_port.h"

namespace rovnice {

class SoftExtended {
 public:
  static constexpr std::int32_t kBias = 16383;
  static constexpr std::int32_t kMaxExponentField = 0x7FFF;  // infinities and not-a-numbers
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  constexpr SoftExtended() = default;
  // Exact for every integer; implicit, as for a built-in real.  Only integers: a floating-point
  // argument must say which conversion it means.
  template <std::integral Integer>
  constexpr SoftExtended(Integer value)  // NOLINT(google-explicit-constructor)
      : SoftExtended(FromInteger(value < 0, value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                                      : static_cast<std::uint64_t>(value))) {}
  // Exact: every double is an extended value.
  explicit SoftExtended(double value);

  // value = significand × 2^(exponent_field − kBias − 63); an exponent field of 0 holds zero and
  // the subnormals, scaled as if it were 1.
  static constexpr SoftExtended FromFields(bool negative, std::int32_t exponent_field,
                                           std::uint64_t significand) {
    SoftExtended x;
    x.negative_ = negative;
    x.exponent_field_ = exponent_field;
    x.significand_ = significand;
    return x;
  }
  static constexpr SoftExtended Infinity(bool negative = false) {
    return FromFields(negative, kMaxExponentField, kIntegerBit);
  }
  // The x87's default not-a-number, the result of an invalid operation.
  static constexpr SoftExtended NotANumber() {
    return FromFields(true, kMaxExponentField, kIntegerBit | kIntegerBit >> 1);
  }

  constexpr bool Negative() const { return negative_; }
  constexpr std::int32_t ExponentField() const { return exponent_field_; }
  constexpr std::uint64_t Significand() const { return significand_; }

  constexpr bool IsZero() const { return exponent_field_ == 0 && significand_ == 0; }
  constexpr bool IsInf() const {
    return exponent_field_ == kMaxExponentField && significand_ << 1 == 0;
  }
  constexpr bool IsNaN() const {
    return exponent_field_ == kMaxExponentField && significand_ << 1 != 0;
  }

  // Nearest double, ties to even; overflow gives infinity, tiny values a subnormal or zero.
  double ToDouble() const;

  friend constexpr SoftExtended operator-(SoftExtended x) {
    x.negative_ = !x.negative_;
    return x;
  }
  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + -b; }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);

  // Ordered comparisons; a not-a-number is unordered, so only != holds for it.
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend bool operator<(SoftExtended a, SoftExtended b);
  friend bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
  friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
  friend bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
  friend bool operator>=(SoftExtended a, SoftExtended b) { return b < a || a == b; }

 private:
  static constexpr SoftExtended FromInteger(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return FromFields(negative, 0, 0);
    std::int32_t exponent_field = kBias + 63;
    while ((magnitude & kIntegerBit) == 0) {
      magnitude <<= 1;
      --exponent_field;
    }
    return FromFields(negative, exponent_field, magnitude);
  }

  bool negative_ = false;
  std::int32_t exponent_field_ = 0;
  std::uint64_t significand_ = 0;
};

// The magnitude.
constexpr SoftExtended Abs(SoftExtended x) {
  return SoftExtended::FromFields(false, x.ExponentField(), x.Significand());
}
constexpr bool IsInf(SoftExtended x) {
  return x.IsInf();
}
constexpr bool IsNaN(SoftExtended x) {
  return x.IsNaN();
}
// The largest e with 2^e ≤ |x|, for a finite nonzero x.
int BinaryExponent(SoftExtended x);
inline double ToDouble(SoftExtended x) {
  return x.ToDouble();
}
// The nearest integer, ties to even, of a value in [0, 2^63).
std::uint64_t RoundToInteger(SoftExtended x);

// The operations, inline: the reader and the formatter call them in their inner loops.

namespace soft_extended_detail {

inline constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// A finite nonzero value as significand × 2^(exponent − kBias − 63) with the integer bit set; the
// exponent may fall below 1 for a subnormal.
struct Unpacked {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

inline Unpacked Normalize(SoftExtended x) {
  const std::int32_t exponent = x.ExponentField() == 0 ? 1 : x.ExponentField();
  const int shift = std::countl_zero(x.Significand());
  return {x.Negative(), exponent - shift, x.Significand() << shift};
}

inline SoftExtended Zero(bool negative) {
  return SoftExtended::FromFields(negative, 0, 0);
}

// The one rounding step every operation ends in.  The exact result is
// significand × 2^(exponent − kBias − 127), the top bit of significand set; only the high half
// survives.  Rounds to nearest, ties to even, at the extended precision, or at the reduced
// precision of a subnormal; a result past the largest finite value becomes infinity.
inline SoftExtended RoundAndPack(bool negative, std::int32_t exponent, wide::Uint128 significand) {
  if (exponent >= SoftExtended::kMaxExponentField) return SoftExtended::Infinity(negative);
  if (exponent < 1) {
    // Subnormal: the significand loses 1 − exponent bits, scaled as at exponent field 1.
    significand = wide::ShiftRightJamming(significand, 1 - exponent);
    exponent = 0;
  }
  std::uint64_t high = significand.high;
  const std::uint64_t low = significand.low;
  if (low > kHalf || (low == kHalf && (high & 1) != 0)) {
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

// The nearest integer, ties to even, to significand / 2^count: the rounding to fewer bits that
// the conversions to double and to an integer share.
inline std::uint64_t ShiftRightRounding(std::uint64_t significand, int count) {
  if (count <= 0) return significand;
  if (count > 64) return 0;  // below half of one
  const std::uint64_t kept = count == 64 ? 0 : significand >> count;
  const std::uint64_t rest =
      count == 64 ? significand : significand & ((kHalf >> (63 - count)) - 1);
  const std::uint64_t half = kHalf >> (64 - count);
  return kept + (rest > half || (rest == half && (kept & 1) != 0) ? 1 : 0);
}

// The rounding step of the conversion to double.  The value is
// significand × 2^(exponent − 1023 − 63) with the top bit of significand set, exponent being the
// double's biased exponent; rounds to 53 bits, or fewer for a subnormal, and packs the bits.
inline std::uint64_t RoundAndPackDouble(bool negative, std::int32_t exponent,
                                        std::uint64_t significand) {
  constexpr std::uint64_t kInfinityBits = 0x7FF0'0000'0000'0000ULL;
  const std::uint64_t sign = negative ? kHalf : 0;
  if (exponent >= 0x7FF) return sign | kInfinityBits;
  if (exponent < 1) {
    // Subnormal: the integer bit is not stored and the precision shrinks; a rounding up to 2^52
    // gives the smallest normal by itself.
    return sign | ShiftRightRounding(significand, 11 + 1 - exponent);
  }
  // The integer bit lands at bit 52 and adds one to the exponent field; a carry to 2^53 moves
  // into the exponent field as well.
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(exponent - 1) << 52) + ShiftRightRounding(significand, 11);
  return sign | (bits >= kInfinityBits ? kInfinityBits : bits);
}

// y's significand at x's exponent, with 64 guard bits and a sticky bit below: enough for every
// rounding of a sum or difference, including after cancellation.
inline wide::Uint128 AlignedTo(Unpacked x, Unpacked y) {
  return wide::ShiftRightJamming({y.significand, 0}, x.exponent - y.exponent);
}

// |x| + |y| with the sign given, for |x| ≥ |y| in exponent.
inline SoftExtended AddMagnitudes(bool negative, Unpacked x, Unpacked y) {
  const wide::Uint128 larger{x.significand, 0};
  wide::Uint128 sum = wide::Add(larger, AlignedTo(x, y));
  std::int32_t exponent = x.exponent;
  if (sum.high < larger.high) {  // carried out of bit 127
    sum = wide::ShiftRightJamming(sum, 1);
    sum.high |= kHalf;
    ++exponent;
  }
  return RoundAndPack(negative, exponent, sum);
}

// |x| − |y| with the sign of x, for |x| ≥ |y|.
inline SoftExtended SubtractMagnitudes(Unpacked x, Unpacked y) {
  const wide::Uint128 difference = wide::Subtract({x.significand, 0}, AlignedTo(x, y));
  if (wide::IsZero(difference)) return Zero(false);  // exact cancellation gives +0
  const int shift = wide::CountLeadingZeros(difference);
  return RoundAndPack(x.negative, x.exponent - shift, wide::ShiftLeft(difference, shift));
}

}  // namespace soft_extended_detail

inline SoftExtended::SoftExtended(double value) {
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

inline double SoftExtended::ToDouble() const {
  std::uint64_t bits = negative_ ? kIntegerBit : 0;
  if (IsNaN()) {
    bits |= 0x7FF8'0000'0000'0000ULL | ((significand_ & ~(kIntegerBit | kIntegerBit >> 1)) >> 11);
  } else if (IsInf()) {
    bits |= 0x7FF0'0000'0000'0000ULL;
  } else if (!IsZero()) {
    const soft_extended_detail::Unpacked x = soft_extended_detail::Normalize(*this);
    bits = soft_extended_detail::RoundAndPackDouble(x.negative, x.exponent - kBias + 1023,
                                                    x.significand);
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline SoftExtended operator+(SoftExtended a, SoftExtended b) {
  using namespace soft_extended_detail;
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
  return x.negative == y.negative ? AddMagnitudes(x.negative, x, y) : SubtractMagnitudes(x, y);
}

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  using namespace soft_extended_detail;
  const bool negative = a.Negative() != b.Negative();
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf() || b.IsInf()) {
    return a.IsZero() || b.IsZero() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Zero(negative);

  const Unpacked x = Normalize(a);
  const Unpacked y = Normalize(b);
  wide::Uint128 product = wide::Multiply(x.significand, y.significand);  // top bit 126 or 127
  std::int32_t exponent = x.exponent + y.exponent - SoftExtended::kBias + 1;
  if ((product.high & kHalf) == 0) {
    product = wide::ShiftLeft(product, 1);
    --exponent;
  }
  return RoundAndPack(negative, exponent, product);
}

// GCC 12 for 32-bit MIPS (the o32 ABI) lays out some calls to this function wrongly at -O2 once
// its interprocedural scalar replacement (IPA-SRA) has made a copy that takes each operand's sign,
// exponent and significand as separate arguments: where an operand is a constant, the caller puts
// its sign and exponent in the registers the whole value would use (a2, a3) while the copy reads
// them one register earlier (a1, a2), so that 1 / 3 came out as a subnormal with a stray sign.  The
// code GCC has before register allocation is right, clang's is right, and qemu runs both
// faithfully; SoftExtended.DividesOperandsKnownAtCompileTime pins it.  Keeping GCC from splitting
// the arguments of this one function on that one target is enough (ROVNICE_KEEP_ARGUMENTS_WHOLE,
// defined with the port's other compiler facts).
ROVNICE_KEEP_ARGUMENTS_WHOLE inline SoftExtended operator/(SoftExtended a, SoftExtended b) {
  using namespace soft_extended_detail;
  const bool negative = a.Negative() != b.Negative();
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf()) return b.IsInf() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  if (b.IsInf()) return Zero(negative);
  if (b.IsZero()) return a.IsZero() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  if (a.IsZero()) return Zero(negative);

  const Unpacked x = Normalize(a);
  const Unpacked y = Normalize(b);
  std::int32_t exponent = x.exponent - y.exponent + SoftExtended::kBias;
  // x × 2^64 / y lies in (2^63, 2^65).  Where x ≥ y the quotient has 65 bits: its top bit is
  // taken off first, so what is left to divide fits in 64 bits.
  const bool wide_quotient = x.significand >= y.significand;
  const std::uint64_t rest = wide_quotient ? x.significand - y.significand : x.significand;
  const wide::QuotientAndRemainder q = wide::Divide({rest, 0}, y.significand);
  wide::Uint128 quotient;
  if (wide_quotient) {
    // 65 bits: the last one is the rounding bit, the remainder only sticky.
    quotient = {kHalf | q.quotient >> 1, (q.quotient & 1) << 63 | (q.remainder != 0 ? 1 : 0)};
  } else {
    // 64 bits: the remainder against half the divisor says where the rest lies.
    --exponent;
    const std::uint64_t other = y.significand - q.remainder;  // remainder < divisor
    quotient = {q.quotient, q.remainder == 0       ? 0
                            : q.remainder < other  ? 1
                            : q.remainder == other ? kHalf
                                                   : kHalf | 1};
  }
  return RoundAndPack(negative, exponent, quotient);
}

inline bool operator==(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return false;
  if (a.IsZero() && b.IsZero()) return true;
  return a.Negative() == b.Negative() && a.ExponentField() == b.ExponentField() &&
         a.Significand() == b.Significand();
}

inline bool operator<(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN() || a == b) return false;
  if (a.Negative() != b.Negative()) return a.Negative();  // two zeros were equal above
  // Same sign: compare magnitudes, exponent field first (the fields order like the values).
  const bool smaller_magnitude = a.ExponentField() != b.ExponentField()
                                     ? a.ExponentField() < b.ExponentField()
                                     : a.Significand() < b.Significand();
  return a.Negative() ? !smaller_magnitude : smaller_magnitude;
}

inline int BinaryExponent(SoftExtended x) {
  return soft_extended_detail::Normalize(x).exponent - SoftExtended::kBias;
}

inline std::uint64_t RoundToInteger(SoftExtended x) {
  if (x.IsZero()) return 0;
  const soft_extended_detail::Unpacked unpacked = soft_extended_detail::Normalize(x);
  return soft_extended_detail::ShiftRightRounding(unpacked.significand,
                                                  63 - (unpacked.exponent - SoftExtended::kBias));
}

}  // namespace rovnice
