// Seeded random sweeps of the reader and the formatter against the C library's conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "support/output_shapes.h"
#include "textio/number/real_store.h"
#include "textio/number_formatter.h"
#include "textio/number_reader.h"

namespace rovnice {
namespace {

constexpr int kCases = 300'000;

// Does not look at the overflow flag, so tokens must stay within range; the sweeps here stay below
// 1e47.
double Read(const std::string& token) {
  const ScannedNumber number = ScanNumber(token);
  EXPECT_TRUE(number.valid) << token;
  return StoreToDouble(ValueOf(number).value);
}

// Units in the last place between two doubles of the same sign.
long long UlpDistance(double x, double y) {
  // For doubles of one sign, the bit patterns read as integers run in the same order as the
  // values, and neighbours differ by 1, even across a power of two. With opposite signs the
  // difference means nothing.
  long long a, b;
  std::memcpy(&a, &x, sizeof a);
  std::memcpy(&b, &y, sizeof b);
  return std::llabs(a - b);
}

TEST(ReaderProperty, ShortDecimalsAreWithinOneUlpOfStrtod) {
  std::mt19937_64 random(20261215);
  for (int i = 0; i < kCases; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + random() % 10);
    // The point may fall before the first digit or after the last, so forms such as ".123" and
    // "123." come up too. "1234" with point 1 gives "1.234".
    const int point = static_cast<int>(random() % (digits + 1));
    std::string token;
    if (random() % 2) token += '-';
    token.append(mantissa, 0, point);
    token += '.';
    token.append(mantissa, point);
    if (random() % 2) {
      token += 'e';
      token += std::to_string(static_cast<int>(random() % 61) - 30);
    }
    const double expected = std::strtod(token.c_str(), nullptr);
    const double actual = Read(token);
    // The reader rounds to the extended type on the way and again on storing, so its last bit may
    // differ from strtod's.
    ASSERT_LE(UlpDistance(actual, expected), 1) << token;
    ASSERT_EQ(std::signbit(actual), token.front() == '-') << token;
  }
}

TEST(ReaderProperty, IntegersBelowTwoToThe53AreExact) {
  std::mt19937_64 random(53);
  for (int i = 0; i < kCases; ++i) {
    // The shift is 11 to 63, which leaves between 53 bits and 1 bit: the value stays below 2^53,
    // and short integers come up as often as long ones.
    const std::uint64_t value = random() >> (11 + random() % 53);
    const std::string token = std::to_string(value);
    ASSERT_EQ(Read(token), static_cast<double>(value)) << token;
  }
}

// Doubles of every magnitude: random bit patterns, most of them finite.
double RandomDouble(std::mt19937_64& random) {
  double value;
  do {
    const std::uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
  } while (!std::isfinite(value));
  return value;
}

// Doubles where the two decimals matter: moderate magnitudes with few digits.
double RandomModerateDouble(std::mt19937_64& random) {
  const double scale = std::pow(10.0, static_cast<int>(random() % 12) - 4);
  // Steps of 0.001 before scaling put digits right where two decimals are rounded: a draw of
  // 1'002'675 with scale 1 gives 2.675.
  return (static_cast<double>(random() % 2'000'001) - 1'000'000.0) * scale / 1000.0;
}

// A failed ASSERT returns from this function only, so the caller's sweep goes on with the next
// value.
void CheckFormatted(double value) {
  const std::string text(FormatReal(value, 6, 2).View());
  const bool negative_text = text.find('-') != std::string::npos;
  ASSERT_EQ(negative_text, std::signbit(value)) << value << " -> " << text;
  if (std::fabs(value) >= std::ldexp(1.0, 120)) {
    ASSERT_TRUE(testing::IsScientificField(text)) << text;
    return;
  }
  ASSERT_TRUE(testing::IsFixedField(text)) << value << " -> " << text;
  ASSERT_TRUE(testing::ReadsBackClose(text, value)) << value << " -> " << text;
}

TEST(FormatterProperty, TextReadsBackCloseToTheValue) {
  std::mt19937_64 random(120);
  for (int i = 0; i < kCases; ++i) {
    CheckFormatted(RandomDouble(random));
    CheckFormatted(RandomModerateDouble(random));
  }
  // The moderate values can give +0.0 but not -0.0, so both zeros are checked explicitly.
  for (const double zero : {0.0, -0.0}) CheckFormatted(zero);
}

}  // namespace
}  // namespace rovnice
