// Unsigned integer arithmetic wider than 64 bits, as the software extended type needs it: the full
// product of two 64-bit numbers, the division of a 128-bit number by a 64-bit one, and shifts of
// 128-bit numbers that keep a sticky bit.
//
// A 128-bit number is always a pair of 64-bit halves.  Where the compiler has a 128-bit integer the
// product and the division use it; elsewhere (32-bit targets, MSVC), or when
// ROVNICE_PORTABLE_WIDE_ARITHMETIC is defined, they are built from 32-bit halves.  Both give the
// same results for every operand.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(ROVNICE_PORTABLE_WIDE_ARITHMETIC)
#define ROVNICE_INT128_WIDE_ARITHMETIC 1
#endif

namespace rovnice::wide {

// Which implementation this build has; the tests and the benchmark name it.
inline constexpr const char* kWideArithmetic =
#ifdef ROVNICE_INT128_WIDE_ARITHMETIC
    "unsigned __int128";
#else
    "32-bit halves";
#endif

struct Uint128 {
  std::uint64_t high;
  std::uint64_t low;

  friend constexpr bool operator==(Uint128, Uint128) = default;
};

constexpr bool IsZero(Uint128 x) {
  return (x.high | x.low) == 0;
}

// Sums and differences modulo 2^128.
constexpr Uint128 Add(Uint128 a, Uint128 b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}
constexpr Uint128 Subtract(Uint128 a, Uint128 b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

constexpr int CountLeadingZeros(Uint128 x) {
  return x.high != 0 ? std::countl_zero(x.high) : 64 + std::countl_zero(x.low);
}

// x × 2^count for count in [0, 128), bits shifted out of the top lost.
constexpr Uint128 ShiftLeft(Uint128 x, int count) {
  if (count == 0) return x;
  if (count >= 64) return {x.low << (count - 64), 0};
  return {x.high << count | x.low >> (64 - count), x.low << count};
}

// x shifted right by count bits, with every bit shifted out kept as a 1 in the lowest bit (the
// sticky bit), so that a later rounding still sees whether anything was lost.
constexpr Uint128 ShiftRightJamming(Uint128 x, std::int64_t count) {
  if (count <= 0) return x;
  if (count >= 128) return {0, IsZero(x) ? 0U : 1U};
#ifdef ROVNICE_INT128_WIDE_ARITHMETIC
  const unsigned __int128 whole = static_cast<unsigned __int128>(x.high) << 64 | x.low;
  const bool lost = (whole << (128 - count)) != 0;
  const unsigned __int128 kept = whole >> count;
  return {static_cast<std::uint64_t>(kept >> 64), static_cast<std::uint64_t>(kept) | lost};
#else
  if (count >= 64) {
    const bool lost = x.low != 0 || (count > 64 && x.high << (128 - count) != 0);
    return {0, (count == 64 ? x.high : x.high >> (count - 64)) | lost};
  }
  const bool lost = x.low << (64 - count) != 0;
  return {x.high >> count, (x.high << (64 - count) | x.low >> count) | lost};
#endif
}

// a × b, exactly.
constexpr Uint128 Multiply(std::uint64_t a, std::uint64_t b) {
#ifdef ROVNICE_INT128_WIDE_ARITHMETIC
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  // Four 32 × 32 products; the middle column cannot overflow: 3 × (2^32 − 1) + (2^32 − 1)^2 < 2^64.
  constexpr std::uint64_t kLow32 = 0xFFFF'FFFF;
  const std::uint64_t a_high = a >> 32, a_low = a & kLow32;
  const std::uint64_t b_high = b >> 32, b_low = b & kLow32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_high = a_high * b_high;
  const std::uint64_t middle = (low_low >> 32) + (high_low & kLow32) + low_high;
  return {high_high + (high_low >> 32) + (middle >> 32), middle << 32 | (low_low & kLow32)};
#endif
}

struct QuotientAndRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// dividend / divisor and its remainder, for dividend.high < divisor (so the quotient fits in 64
// bits).
constexpr QuotientAndRemainder Divide(Uint128 dividend, std::uint64_t divisor) {
#ifdef ROVNICE_INT128_WIDE_ARITHMETIC
  const unsigned __int128 whole =
      static_cast<unsigned __int128>(dividend.high) << 64 | dividend.low;
  const auto quotient = static_cast<std::uint64_t>(whole / divisor);
  return {quotient, dividend.low - quotient * divisor};
#else
  // Long division in base 2^32 with a normalised divisor, two quotient digits, each estimated from
  // the top digits and corrected at most twice (Knuth's algorithm D, as in Hacker's Delight).
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  constexpr std::uint64_t kLow32 = kBase - 1;
  const int shift = std::countl_zero(divisor);
  const std::uint64_t v = divisor << shift;
  const std::uint64_t v_high = v >> 32, v_low = v & kLow32;
  const std::uint64_t u_top =
      shift == 0 ? dividend.high : dividend.high << shift | dividend.low >> (64 - shift);
  const std::uint64_t u_rest = dividend.low << shift;
  const std::uint64_t u_high = u_rest >> 32, u_low = u_rest & kLow32;

  // One quotient digit of (top × 2^32 + next) / v, where top < v.
  const auto digit = [&](std::uint64_t top, std::uint64_t next) {
    std::uint64_t q = top / v_high;
    std::uint64_t r = top - q * v_high;
    while (q >= kBase || q * v_low > (r << 32 | next)) {
      --q;
      r += v_high;
      if (r >= kBase) break;
    }
    return q;
  };
  const std::uint64_t q_high = digit(u_top, u_high);
  const std::uint64_t middle = (u_top << 32 | u_high) - q_high * v;  // modulo 2^64: exact
  const std::uint64_t q_low = digit(middle, u_low);
  const std::uint64_t remainder = ((middle << 32 | u_low) - q_low * v) >> shift;
  return {q_high << 32 | q_low, remainder};
#endif
}

}  // namespace rovnice::wide
