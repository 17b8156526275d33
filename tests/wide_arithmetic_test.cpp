// The wide arithmetic on operands worked out with exact integers, so that both implementations
// (the 128-bit integer and 32-bit halves) are held to the same results on every platform.
#include "textio/number/wide_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rovnice::wide {
namespace {

// Renders a value as its high half, a colon and its low half, each padded to sixteen digits, so
// that equal strings mean equal values and a failed EXPECT_EQ prints both halves readably. {0x1,
// 0x0} becomes "0000000000000001:0000000000000000".
std::string Hex(Uint128 x) {
  // Sixteen digits, a colon, sixteen digits and the terminator take 34 bytes, so nothing is cut
  // off.
  char text[40];
  // The casts make the arguments match %llX where std::uint64_t is another type, such as unsigned
  // long.
  std::snprintf(text, sizeof text, "%016llX:%016llX", static_cast<unsigned long long>(x.high),
                static_cast<unsigned long long>(x.low));
  return text;
}

TEST(WideArithmetic, MultipliesExactly) {
  const struct {
    std::uint64_t a, b;
    Uint128 product;
  } kCases[] = {
      {0xFFFFFFFFFFFFFFFFULL,
       0xFFFFFFFFFFFFFFFFULL,
       {0xFFFFFFFFFFFFFFFEULL, 0x0000000000000001ULL}},
      {0x0000000100000000ULL,
       0x0000000100000000ULL,
       {0x0000000000000001ULL, 0x0000000000000000ULL}},
      {0x00000000FFFFFFFFULL,
       0x00000000FFFFFFFFULL,
       {0x0000000000000000ULL, 0xFFFFFFFE00000001ULL}},
      {0x8000000000000000ULL,
       0x0000000000000002ULL,
       {0x0000000000000001ULL, 0x0000000000000000ULL}},
      {0x123456789ABCDEF0ULL,
       0x0FEDCBA987654321ULL,
       {0x0121FA00AD77D742ULL, 0x2236D88FE5618CF0ULL}},
      {0x4164D8399F767C45ULL,
       0x5BC8FBBCBDE5C099ULL,
       {0x17722FF37F452072ULL, 0x91797A7145BD053DULL}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Hex(Multiply(c.a, c.b)), Hex(c.product)) << std::hex << c.a << " * " << c.b;
    // The swapped order must give the same product; in an implementation by halves it exchanges
    // the roles of the two cross products.
    EXPECT_EQ(Hex(Multiply(c.b, c.a)), Hex(c.product)) << std::hex << c.b << " * " << c.a;
  }
}

// In each row the dividend's high half is below the divisor, which is what makes the quotient fit
// in 64 bits; a new row must keep to this. For {0x5, 0x0} / 6, 5 * 2^64 = 6 * 0xD555555555555555 +
// 2.
TEST(WideArithmetic, DividesWithTheExactRemainder) {
  const struct {
    Uint128 dividend;
    std::uint64_t divisor, quotient, remainder;
  } kCases[] = {
      {{0x0000000000000001ULL, 0x0000000000000000ULL}, 0x3, 0x5555555555555555ULL, 0x1},
      // (2^64 − 1)^2 / (2^64 − 1): the largest quotient, no remainder
      {{0xFFFFFFFFFFFFFFFEULL, 0x0000000000000001ULL},
       0xFFFFFFFFFFFFFFFFULL,
       0xFFFFFFFFFFFFFFFFULL,
       0x0},
      {{0x0000000000000000ULL, 0x0000000000000064ULL}, 0x7, 0xE, 0x2},  // a small divisor
      {{0x0000000000000005ULL, 0x0000000000000000ULL}, 0x6, 0xD555555555555555ULL, 0x2},
      // quotient digits whose first estimate is too large and is corrected
      {{0x7FFF800000000000ULL, 0x0000000000000000ULL},
       0x800000000000FFFFULL,
       0xFFFEFFFFFFFE0003ULL,
       0x7FFF0001FFFB0003ULL},
      {{0x7FFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL},
       0x8000000000000000ULL,
       0xFFFFFFFFFFFFFFFFULL,
       0x7FFFFFFFFFFFFFFFULL},
      {{0x00000000FFFFFFFEULL, 0xFFFFFFFF00000000ULL},
       0xFFFFFFFF00000001ULL,
       0x00000000FFFFFFFFULL,
       0xFFFFFFFD00000001ULL},
      {{0x26AC235225B29DB3ULL, 0xA6EB8C9EBD69FE29ULL},
       0xB0C11FDECB91CE37ULL,
       0x3802BD804BCC6799ULL,
       0x91EB3674F8799E4AULL},
      {{0x4F705CD91B4F654FULL, 0xC6A5387777330BDBULL},
       0x87B0B125EC1D7DA0ULL,
       0x95DF9C4403B5B809ULL,
       0x11C4949A45BEA13BULL},
  };
  for (const auto& c : kCases) {
    const QuotientAndRemainder result = Divide(c.dividend, c.divisor);
    EXPECT_EQ(result.quotient, c.quotient) << Hex(c.dividend) << " / " << std::hex << c.divisor;
    EXPECT_EQ(result.remainder, c.remainder) << Hex(c.dividend) << " / " << std::hex << c.divisor;
  }
}

// A set bit that is shifted out must survive as a one in the lowest bit of the result. {0x4, 0x1}
// >> 65 leaves 2 from the high half, and the lost low bit turns it into 3, while {0x4, 0x0} gives
// plain 2. Counts of 0, 64, 128 and above are here because a C++ shift by the operand's full width
// or more is undefined, so an implementation on halves has to treat them apart.
TEST(WideArithmetic, ShiftsRightKeepingASticky) {
  const struct {
    Uint128 x;
    int count;
    Uint128 shifted;
  } kCases[] = {
      {{0x1, 0x0}, 64, {0x0, 0x1}},
      {{0x1, 0x1}, 64, {0x0, 0x1}},
      {{0x8000000000000000ULL, 0x0}, 127, {0x0, 0x1}},
      {{0x0, 0x1}, 1, {0x0, 0x1}},  // only the sticky bit is left
      {{0x0, 0x2}, 1, {0x0, 0x1}},
      {{0x3, 0x0}, 65, {0x0, 0x1}},
      {{0x4, 0x1}, 65, {0x0, 0x3}},  // a lost bit in the low half
      {{0x4, 0x0}, 65, {0x0, 0x2}},
      {{0xF0, 0x0}, 68, {0x0, 0xF}},
      {{0x1, 0x8000000000000000ULL}, 63, {0x0, 0x3}},
      {{0x5, 0x5}, 128, {0x0, 0x1}},
      {{0x0, 0x0}, 200, {0x0, 0x0}},
      {{0xABCDEF, 0x123}, 0, {0xABCDEF, 0x123}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Hex(ShiftRightJamming(c.x, c.count)), Hex(c.shifted))
        << Hex(c.x) << " >> " << c.count;
  }
}

// No row pushes a set bit off the top, so these results don't settle what becomes of one. In {0x1,
// 0x8000000000000000} << 1 the low half's top bit carries into the high half: 2 + 1 = 3.
TEST(WideArithmetic, ShiftsLeftAcrossTheHalves) {
  const struct {
    Uint128 x;
    int count;
    Uint128 shifted;
  } kCases[] = {
      {{0x0, 0x8000000000000001ULL}, 64, {0x8000000000000001ULL, 0x0}},  // exactly one half
      {{0x0, 0x8000000000000001ULL}, 63, {0x4000000000000000ULL, 0x8000000000000000ULL}},
      {{0x0, 0x3}, 126, {0xC000000000000000ULL, 0x0}},
      {{0x1, 0x8000000000000000ULL}, 1, {0x3, 0x0}},
      {{0x1234, 0x5678}, 0, {0x1234, 0x5678}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Hex(ShiftLeft(c.x, c.count)), Hex(c.shifted)) << Hex(c.x) << " << " << c.count;
  }
  // The count runs over all 128 bits: an empty high half adds 64 to the low half's own count, here
  // 0, and 63 for the value 1 below. With a nonzero high half the low half doesn't matter.
  EXPECT_EQ(CountLeadingZeros({0x0, 0x8000000000000001ULL}), 64);
  EXPECT_EQ(CountLeadingZeros({0x1, 0x0}), 63);
  EXPECT_EQ(CountLeadingZeros({0x0, 0x1}), 127);
}

}  // namespace
}  // namespace rovnice::wide
