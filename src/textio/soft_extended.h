// The extended-precision real in software: sign, 15-bit biased exponent and a 64-bit significand
// with an explicit integer bit, every operation rounded to nearest, ties to even.  It gives the
// same bits as the x87 80-bit format on any processor and byte order, using only 64-bit integers
// and their 128-bit products.
#pragma once

#include <concepts>
#include <cstdint>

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

}  // namespace rovnice
