// The extended-precision real in software: sign, 15-bit biased exponent and a 64-bit significand
// with an explicit integer bit, every operation rounded to nearest, ties to even.  It gives the
// same bits as the x87 80-bit format on any processor and byte order, using only 64-bit integers
// and their 128-bit products.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <utility>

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

using Uint128 = unsigned __int128;

inline constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// A finite nonzero value as significand × 2^(exponent − kBias − 63) with the integer bit set; the
// exponent may fall below 1 for a subnormal.
struct Unpacked {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

inline Unpacked Normalize(SoftExtended x) {
  std::int32_t exponent = x.ExponentField() == 0 ? 1 : x.ExponentField();
  const int shift = std::countl_zero(x.Significand());
  return {x.Negative(), exponent - shift, x.Significand() << shift};
}

// x shifted right by count bits, any bit shifted out kept in the lowest bit (the sticky bit).
inline Uint128 ShiftRightJamming(Uint128 x, std::int64_t count) {
  if (count <= 0) return x;
  if (count >= 128) return x != 0 ? 1 : 0;
  const Uint128 lost = x << (128 - count);
  return (x >> count) | (lost != 0 ? 1 : 0);
}

// The one rounding step every operation ends in.  The exact result is
// (high + low / 2^64) × 2^(exponent − kBias − 63), where high has its top bit set and low holds
// the bits below (only its relation to one half and whether it is zero must be exact).  Rounds to
// nearest, ties to even, at the extended precision, or at the reduced precision of a subnormal.
inline SoftExtended RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t high,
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

inline SoftExtended Zero(bool negative) {
  return SoftExtended::FromFields(negative, 0, 0);
}

// The nearest integer, ties to even, to significand / 2^count.
inline std::uint64_t RoundShiftRight(std::uint64_t significand, int count) {
  if (count <= 0) return significand;
  if (count > 64) return 0;  // below a quarter of the last place
  const Uint128 wide = Uint128{significand} << 64;
  const Uint128 kept = wide >> (64 + count - 1) >> 1;  // two steps: a shift by 128 is undefined
  const Uint128 rest = wide - (kept << (64 + count - 1) << 1);
  const Uint128 half = Uint128{1} << (63 + count);
  const bool round_up = rest > half || (rest == half && (kept & 1) != 0);
  return static_cast<std::uint64_t>(kept) + (round_up ? 1 : 0);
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
    const std::int32_t exponent = x.exponent - kBias + 1023;  // the double's exponent field
    if (exponent >= 0x7FF) {
      bits |= 0x7FF0'0000'0000'0000ULL;
    } else if (exponent >= 1) {
      // Integer bit at bit 52 after rounding; a carry to 2^53 moves into the exponent field.
      bits += (static_cast<std::uint64_t>(exponent - 1) << 52) +
              soft_extended_detail::RoundShiftRight(x.significand, 11);
      if (((bits >> 52) & 0x7FF) == 0x7FF) bits = (bits & kIntegerBit) | 0x7FF0'0000'0000'0000ULL;
    } else {
      // Subnormal double: a rounding up to 2^52 becomes the smallest normal by itself.
      bits += soft_extended_detail::RoundShiftRight(x.significand, 11 + 1 - exponent);
    }
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline SoftExtended operator+(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf()) return b.IsInf() && b.Negative() != a.Negative() ? SoftExtended::NotANumber() : a;
  if (b.IsInf()) return b;
  if (a.IsZero()) return b.IsZero() ? soft_extended_detail::Zero(a.Negative() && b.Negative()) : b;
  if (b.IsZero()) return a;

  soft_extended_detail::Unpacked x = soft_extended_detail::Normalize(a);
  soft_extended_detail::Unpacked y = soft_extended_detail::Normalize(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);  // x now has the larger magnitude
  }
  const soft_extended_detail::Uint128 larger = soft_extended_detail::Uint128{x.significand} << 64;
  // 64 guard bits and a sticky bit: enough for every rounding, including after cancellation.
  const soft_extended_detail::Uint128 smaller = soft_extended_detail::ShiftRightJamming(
      soft_extended_detail::Uint128{y.significand} << 64, x.exponent - y.exponent);
  std::int32_t exponent = x.exponent;
  soft_extended_detail::Uint128 sum;
  if (x.negative == y.negative) {
    sum = larger + smaller;
    if (sum < larger) {  // carried out of bit 127
      sum = soft_extended_detail::ShiftRightJamming(sum, 1) |
            (soft_extended_detail::Uint128{1} << 127);
      ++exponent;
    }
  } else {
    sum = larger - smaller;
    if (sum == 0)
      return soft_extended_detail::Zero(
          false);  // exact cancellation gives +0 when rounding to nearest
    const int shift = std::countl_zero(static_cast<std::uint64_t>(sum >> 64)) +
                      ((sum >> 64) == 0 ? std::countl_zero(static_cast<std::uint64_t>(sum)) : 0);
    sum <<= shift;
    exponent -= shift;
  }
  return soft_extended_detail::RoundAndPack(
      x.negative, exponent, static_cast<std::uint64_t>(sum >> 64), static_cast<std::uint64_t>(sum));
}

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const bool negative = a.Negative() != b.Negative();
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf() || b.IsInf()) {
    return a.IsZero() || b.IsZero() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return soft_extended_detail::Zero(negative);

  const soft_extended_detail::Unpacked x = soft_extended_detail::Normalize(a);
  const soft_extended_detail::Unpacked y = soft_extended_detail::Normalize(b);
  soft_extended_detail::Uint128 product =
      soft_extended_detail::Uint128{x.significand} * y.significand;  // top bit at 126 or 127
  std::int32_t exponent = x.exponent + y.exponent - SoftExtended::kBias + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return soft_extended_detail::RoundAndPack(negative, exponent,
                                            static_cast<std::uint64_t>(product >> 64),
                                            static_cast<std::uint64_t>(product));
}

inline SoftExtended operator/(SoftExtended a, SoftExtended b) {
  const bool negative = a.Negative() != b.Negative();
  if (a.IsNaN() || b.IsNaN()) return SoftExtended::NotANumber();
  if (a.IsInf()) return b.IsInf() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  if (b.IsInf()) return soft_extended_detail::Zero(negative);
  if (b.IsZero()) return a.IsZero() ? SoftExtended::NotANumber() : SoftExtended::Infinity(negative);
  if (a.IsZero()) return soft_extended_detail::Zero(negative);

  const soft_extended_detail::Unpacked x = soft_extended_detail::Normalize(a);
  const soft_extended_detail::Unpacked y = soft_extended_detail::Normalize(b);
  // quotient = x × 2^64 / y lies in (2^63, 2^65).
  const soft_extended_detail::Uint128 dividend = soft_extended_detail::Uint128{x.significand} << 64;
  const soft_extended_detail::Uint128 quotient = dividend / y.significand;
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
    const soft_extended_detail::Uint128 twice = soft_extended_detail::Uint128{remainder} << 1;
    low = remainder == 0           ? 0
          : twice < y.significand  ? 1
          : twice == y.significand ? soft_extended_detail::kHalf
                                   : soft_extended_detail::kHalf | 1;
  }
  return soft_extended_detail::RoundAndPack(negative, exponent, high, low);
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
  return soft_extended_detail::RoundShiftRight(unpacked.significand,
                                               63 - (unpacked.exponent - SoftExtended::kBias));
}

}  // namespace rovnice
