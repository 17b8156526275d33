/*
 * Checks the path from decimal text to a double in its three stages: ScanNumber judges the grammar
 * and splits the token, ValueOf turns the parts into an Extended with an overflow flag, and
 * StoreToDouble narrows that to a double. The grammar tests stop after the first stage, and two
 * helpers chain the stages for the value tests. Values out of range show up in two ways: ValueOf
 * sets its flag, while StoreToDouble raises a failure, which the test has to catch to go on.
 */
#include "textio/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/failure_capture.h"
#include "textio/number/real_store.h"

namespace rovnice {
namespace {

constexpr Extended kInfinity = kExtendedInfinity;

// The mantissa needs no digit as long as a point or an exponent is there: ".", "e5" and "-e5" are
// all numbers.
TEST(NumberGrammar, AcceptsEveryFormOfNumber) {
  for (const char* token :
       {"12",         "-3.5",
        ".5",         "5.",
        "1E+3",       "2e-3",
        ".",          "+.",
        "-.",         "e5",
        ".e1",        "+5",
        "0",          "-0",
        "00012.5000", "1e0005",
        "-e5",        "E-0",
        "1.e2",       "1234567890123456789012345678901234567890123456789012345678901234"}) {
    EXPECT_TRUE(ScanNumber(token).valid) << token;
  }
}

// A sign or an exponent letter with nothing after it is no number, and neither is a token with
// characters left over after a complete one.
TEST(NumberGrammar, RejectsAnythingElse) {
  for (const char* token :
       {"1,5",   "1.5.2", "1e",  "1e+",  "+",     "-",   "--1",     "0x10", "$10",
        "INF",   "NAN",   "inf", "nan",  "1e5.0", "+-1", "-+1",     "E",    "1ee5",
        "1e+-5", ".e",    "1d5", "1e 5", "1\x1a", "..",  "1.2e3e4", "5-",   "1e5x"}) {
    EXPECT_FALSE(ScanNumber(token).valid) << token;
  }
}

TEST(NumberGrammar, SplitsTheParts) {
  const ScannedNumber number = ScanNumber("-012.340e-7");
  ASSERT_TRUE(number.valid);
  EXPECT_TRUE(number.negative);
  // Zeros at both ends stay in the parts. The token stands for the digits 012340 with the exponent
  // lowered by three fraction digits, -7 - 3 = -10, which is -1.234e-6.
  EXPECT_EQ(number.integer_digits, "012");
  EXPECT_EQ(number.fraction_digits, "340");
  EXPECT_EQ(number.exponent, -7);
}

TEST(NumberGrammar, HugeExponentDigitsSaturate) {
  EXPECT_EQ(ScanNumber("1e99999999999999999999").exponent, kExponentSaturation);
  EXPECT_EQ(ScanNumber("1e-2147483649").exponent, -kExponentSaturation);
  EXPECT_EQ(ScanNumber("1e2147483647").exponent, kExponentSaturation);
  EXPECT_EQ(ScanNumber("1e999999").exponent, 999999);
}

// The checks are EXPECT and not ASSERT because a fatal assertion returns without a value, which a
// function returning Extended cannot do; after a failure the caller still gets a value.
Extended ExtendedValue(const std::string& token) {
  const ScannedNumber number = ScanNumber(token);
  EXPECT_TRUE(number.valid) << token;
  const NumberValue value = ValueOf(number);
  EXPECT_FALSE(value.overflow) << token;
  return value.value;
}

double StoredValue(const std::string& token) {
  return StoreToDouble(ExtendedValue(token));
}

TEST(NumberValue, ReadsDecimalTextAsTheNearestDouble) {
  struct Case {
    const char* token;
    double expected;
  };
  constexpr Case kCases[] = {
      {"12", 12.0},
      {"-3.5", -3.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E+3", 1000.0},
      {"2e-3", 0.002},
      {"0.1", 0.1},
      {"-99.995", -99.995},
      {"-123456.789", -123456.789},
      {"1.5e1", 15.0},
      {"150e-1", 15.0},
      {"0.001", 0.001},
      {"1e40", 1e40},
      {"1e308", 1e308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4e-320", 4e-320},
      {"1e-310", 1e-310},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"9007199254740993", 9007199254740992.0},
      {"123456789012345678", 123456789012345678.0},
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles. The extended type holds it exactly,
  // so the tie is settled only on storing, to the even neighbour 2^53.
  for (const Case& c : kCases) EXPECT_EQ(StoredValue(c.token), c.expected) << c.token;
}

// 1e-400 is still above zero as an extended value and becomes zero only when stored as a double.
// Since -0.0 == 0.0, the sign needs its own signbit check.
TEST(NumberValue, ZeroForms) {
  for (const char* token : {".", "+.", "e5", ".e1", "0", "0000", "0.000e-20", "0e5119", "1e-5120",
                            "1e-400", "9e-99999999999", "1e-5119"}) {
    const double value = StoredValue(token);
    EXPECT_EQ(value, 0.0) << token;
    EXPECT_FALSE(std::signbit(value)) << token;
  }
  for (const char* token : {"-0", "-.", "-e5", "-0.0e-3", "-1e-400"}) {
    const double value = StoredValue(token);
    EXPECT_EQ(value, 0.0) << token;
    EXPECT_TRUE(std::signbit(value)) << token;
  }
}

TEST(NumberValue, DigitsAccumulateWithExtendedRounding) {
  // 2^64 and its neighbours: above 2^64 the extended spacing is 2, and ties go to even.
  const Extended two_to_64 = MakeExtended(16383 + 64, 0x8000000000000000ULL);
  EXPECT_EQ(ExtendedValue("18446744073709551615"), Extended(18446744073709551615ULL));
  EXPECT_EQ(ExtendedValue("18446744073709551616"), two_to_64);
  // 2^64 + 1 lies between 2^64 and 2^64 + 2 and goes down to the even significand; 2^64 + 3 below
  // lies between 2^64 + 2 and 2^64 + 4 and goes up for the same reason.
  EXPECT_EQ(ExtendedValue("18446744073709551617"), two_to_64);
  EXPECT_EQ(ExtendedValue("18446744073709551619"), two_to_64 + 4);
  // Fraction digits count like integer digits and lower the exponent.
  EXPECT_EQ(ExtendedValue("0.25"), Extended(25) / 100);
}

// An effective exponent of 5120 or more gives a signed infinity even when all digits are zero, and
// ExtendedValue also expects the overflow flag to stay clear for it. In "0.0e5120" the one
// fraction digit makes it 5119, so the zero stays a zero.
TEST(NumberValue, ExponentLimits) {
  EXPECT_EQ(ExtendedValue("1e5120"), kInfinity);
  EXPECT_EQ(ExtendedValue("0e5120"), kInfinity);
  EXPECT_EQ(ExtendedValue("-0e9999"), -kInfinity);
  EXPECT_EQ(ExtendedValue("1e99999999999"), kInfinity);
  EXPECT_EQ(ExtendedValue("0.1e5121"), kInfinity);  // the limit is on the effective exponent
  // Fraction digits bring an exponent back under the limit.
  EXPECT_EQ(StoredValue("0.0e5120"), 0.0);
  EXPECT_EQ(ExtendedValue("1.1897e4932"), MakeExtended(32766, 0xFFFE43DCCAA33C18ULL));  // nearest
  EXPECT_GT(ExtendedValue("1e-4950"), 0);  // an extended denormal
}

TEST(NumberValue, BeyondTheExtendedRangeOverflows) {
  for (const char* token :
       {"1.1898e4932", "1e4933", "1e5119", "-1e5000", "99999e4930", "10e5119", "100.0e5120"}) {
    EXPECT_TRUE(ValueOf(ScanNumber(token)).overflow) << token;
  }
  // Overflow depends on the resulting value and not on the exponent alone: 1e5119 overflows, but
  // zero with the same exponent does not.
  EXPECT_FALSE(ValueOf(ScanNumber("0e5119")).overflow);
}

TEST(NumberValue, StoringPastTheDoubleRangeOverflows) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  for (const char* token : {"1e400", "1.8e308", "-1e309"}) {
    const auto failure = testing::CatchFailure([&] { StoreToDouble(ExtendedValue(token)); });
    EXPECT_TRUE(failure.has_value() && failure->kind == "EOverflow") << token;
  }
  // An infinity passes through without a failure; EOverflow is for finite values too large for a
  // double.
  EXPECT_EQ(StoreToDouble(kInfinity), std::numeric_limits<double>::infinity());
  EXPECT_EQ(StoreToDouble(-kInfinity), -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace rovnice
