#include "textio/number/soft_extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "support/extended_fields.h"
#include "support/hardware_reference.h"
#include "support/operand_source.h"
#include "textio/number/powers_of_ten.h"

namespace rovnice {
namespace {

using testing::Operation;

SoftExtended Fields(bool negative, std::int32_t exponent_field, std::uint64_t significand) {
  return SoftExtended::FromFields(negative, exponent_field, significand);
}

// Results worked out by hand, checked on every processor.
TEST(SoftExtended, RoundsToNearestEven) {
  constexpr std::int32_t kOne = SoftExtended::kBias;
  const SoftExtended one = 1;
  const struct {
    SoftExtended result;
    SoftExtended expected;
  } kCases[] = {
      {SoftExtended(1) / 3, Fields(false, kOne - 2, 0xAAAAAAAAAAAAAAABULL)},
      {SoftExtended(2) / 3, Fields(false, kOne - 1, 0xAAAAAAAAAAAAAAABULL)},
      // 2^64 + 1 is a tie between 2^64 and 2^64 + 2: to even, down; 2^64 + 3 goes up.
      {Fields(false, kOne + 64, 1ULL << 63) + one, Fields(false, kOne + 64, 1ULL << 63)},
      {Fields(false, kOne + 64, 1ULL << 63) + 3, Fields(false, kOne + 64, (1ULL << 63) + 2)},
      {SoftExtended(~0ULL) + one, Fields(false, kOne + 64, 1ULL << 63)},
      {SoftExtended(~0ULL) * SoftExtended(~0ULL), Fields(false, kOne + 127, ~0ULL - 1)},
      {SoftExtended(5) - 5, SoftExtended(0)},
      // Subnormal results keep fewer bits: the smallest normal halved, and a quarter of the
      // smallest subnormal, which rounds to zero.
      {Fields(false, 1, 1ULL << 63) / 2, Fields(false, 0, 1ULL << 62)},
      {Fields(false, 0, 1) / 4, Fields(false, 0, 0)},
      {Fields(false, 0, 3) / 2, Fields(false, 0, 2)},  // 1.5 units: a tie, to even
      {Fields(false, 0x7FFE, ~0ULL) * 2, SoftExtended::Infinity()},
      {SoftExtended(-7) * 0, Fields(true, 0, 0)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(testing::Describe(c.result), testing::Describe(c.expected));
  }
}

// Operands the compiler knows beside operands it does not, in one function, so that the
// division is not inlined and is called both ways: GCC 12 for 32-bit MIPS passed the known ones in
// the wrong registers (1 / 3 gave +0000:2AAAAAAAAAAAAAAB).
[[gnu::noinline]] SoftExtended NotKnownToTheCompiler(int value) {
  return value;
}
TEST(SoftExtended, DividesOperandsKnownAtCompileTime) {
  const SoftExtended known = SoftExtended(1) / 3;
  const SoftExtended unknown = NotKnownToTheCompiler(1) / SoftExtended(3);
  EXPECT_EQ(testing::Describe(known), "+3FFD:AAAAAAAAAAAAAAAB");
  EXPECT_EQ(testing::Describe(unknown), "+3FFD:AAAAAAAAAAAAAAAB");
}

TEST(SoftExtended, ConvertsToDoubleAtTheDoubleRangesEnds) {
  constexpr std::int32_t kOne = SoftExtended::kBias;
  const struct {
    SoftExtended value;
    double expected;
  } kCases[] = {
      {Fields(false, kOne, (1ULL << 63) | 0x400), 1.0},  // a tie, to even
      {Fields(false, kOne, (1ULL << 63) | 0xC00), 1.0 + 0x1p-51},
      {Fields(false, kOne, (1ULL << 63) | 0x401), 1.0 + 0x1p-52},
      {Fields(true, kOne + 1023, ~0ULL), -std::numeric_limits<double>::infinity()},
      {Fields(false, kOne + 1023, ~0ULL << 11), std::numeric_limits<double>::max()},
      {Fields(false, kOne - 1075, 1ULL << 63), 0.0},  // half the smallest subnormal: to even
      {Fields(false, kOne - 1075, (1ULL << 63) | 1), 0x1p-1074},
      {Fields(false, kOne - 1023, ~0ULL), 0x1p-1022},  // rounds up into the normal range
      {Fields(false, 0, 1), 0.0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.value.ToDouble(), c.expected) << testing::Describe(c.value);
    EXPECT_EQ(std::signbit(c.value.ToDouble()), c.value.Negative());
  }
  for (const double d : {0x1p-1074, -0x1.8p-1050, 1e300, -0.0, 0.1}) {
    EXPECT_EQ(SoftExtended(d).ToDouble(), d);
  }
  EXPECT_TRUE((SoftExtended::Infinity() / SoftExtended::Infinity()).IsNaN());
}

// The operations no output of the program shows on its own, which the sweep against the processor
// does not reach either.
TEST(SoftExtended, QueriesAndComparisons) {
  constexpr std::int32_t kOne = SoftExtended::kBias;
  EXPECT_EQ(RoundToInteger(SoftExtended(0)), 0u);
  EXPECT_EQ(RoundToInteger(-SoftExtended(0)), 0u);
  EXPECT_EQ(RoundToInteger(Fields(false, kOne - 1, 1ULL << 63)), 0u);      // 0.5: to even
  EXPECT_EQ(RoundToInteger(Fields(false, kOne, 3ULL << 62)), 2u);          // 1.5: to even
  EXPECT_EQ(RoundToInteger(Fields(false, kOne + 62, ~0ULL)), 1ULL << 63);  // 2^63 − 1/2: a tie
  EXPECT_EQ(RoundToInteger(Fields(false, kOne + 62, ~0ULL - 1)), (1ULL << 63) - 1);

  EXPECT_EQ(BinaryExponent(SoftExtended(1)), 0);
  EXPECT_EQ(BinaryExponent(SoftExtended(-1000)), 9);
  EXPECT_EQ(BinaryExponent(Fields(false, kOne - 1, ~0ULL)), -1);
  EXPECT_EQ(BinaryExponent(Fields(false, 0, 1)), -16382 - 63);  // the smallest subnormal
  EXPECT_EQ(BinaryExponent(Fields(false, 0x7FFE, ~0ULL)), 16383);

  const SoftExtended nan = SoftExtended::NotANumber();
  const SoftExtended one = 1, two = 2, minus_one = -1;
  const SoftExtended zero = 0, minus_zero = -SoftExtended(0);
  const SoftExtended tiny = Fields(false, 0, 1), infinity = SoftExtended::Infinity();
  EXPECT_TRUE(one < two && !(two < one) && minus_one < one && two > minus_one);
  EXPECT_TRUE(minus_zero == zero && !(minus_zero < zero) && !(zero < minus_zero));
  EXPECT_TRUE(zero < tiny && -tiny < minus_zero && tiny < one && two < infinity);
  EXPECT_TRUE(-infinity < minus_one && Fields(true, kOne, 3ULL << 62) < minus_one);
  EXPECT_TRUE(one <= one && one >= one && minus_one <= one && !(one <= minus_one));
  EXPECT_TRUE(!(nan == nan) && nan != nan && !(nan < one) && !(one < nan) && !(nan <= nan) &&
              !(nan >= one) && !(nan > one));
}

TEST(SoftExtended, NotANumberFromADoubleKeepsItsPayload) {
  constexpr std::uint64_t kQuietWithPayload = 0x7FF8'0000'0000'0123ULL;
  constexpr std::uint64_t kSignallingWithPayload = 0xFFF0'0000'0000'0456ULL;
  const SoftExtended quiet(testing::DoubleFromBits(kQuietWithPayload));
  EXPECT_EQ(testing::Describe(quiet),
            testing::Describe(Fields(false, 0x7FFF, 0xC000000000091800ULL)));
  const SoftExtended signalling(testing::DoubleFromBits(kSignallingWithPayload));
  EXPECT_EQ(testing::Describe(signalling),
            testing::Describe(Fields(true, 0x7FFF, 0xC00000000022B000ULL)));  // made quiet
  EXPECT_EQ(testing::BitsOf(quiet.ToDouble()), kQuietWithPayload);
  EXPECT_EQ(testing::BitsOf(signalling.ToDouble()), kSignallingWithPayload | 1ULL << 51);
}

// The type follows the x87's not-a-number convention on every processor: the top fraction bit set
// means quiet, and every not-a-number it makes or converts is quiet in that sense.  Debian's MIPS
// ports keep the legacy encoding, where the processor reads that bit the other way round: there a
// not-a-number the type hands to a double is a signalling one to the hardware, and the processor's
// own quiet one has the bit clear.  None of that reaches the output: the reader never makes a
// not-a-number, and the solver raises EInvalidOp on one before it is stored or written.  What the
// program and its tests do rely on holds on either encoding: each of the processor's
// not-a-numbers, quiet, signalling or made by an operation, is one to the type, and converts back
// to one that the processor (std::isnan, the formatter's test) takes for a not-a-number.
TEST(SoftExtended, NotANumbersOfEitherEncodingStayNotANumbers) {
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  const bool legacy_encoding = (testing::BitsOf(quiet) & (1ULL << 51)) == 0;
#if defined(__mips__) && !defined(__mips_nan2008)
  EXPECT_TRUE(legacy_encoding) << "a MIPS build for the legacy encoding";
#else
  EXPECT_FALSE(legacy_encoding);
#endif
  volatile double zero = 0.0;  // formed at run time, by the processor or its library
  const double made = zero / zero;
  for (const double nan : {quiet, -quiet, std::numeric_limits<double>::signaling_NaN(), made}) {
    ASSERT_TRUE(std::isnan(nan));
    const SoftExtended value(nan);
    EXPECT_TRUE(value.IsNaN()) << std::hex << testing::BitsOf(nan);
    EXPECT_NE(value.Significand() & (1ULL << 62), 0u) << "made quiet in the x87's sense";
    EXPECT_TRUE(std::isnan(value.ToDouble())) << std::hex << testing::BitsOf(nan);
    EXPECT_EQ(std::signbit(value.ToDouble()), std::signbit(nan));
  }
  // The type's own, the result of an invalid operation: the x87's default on every processor.
  const SoftExtended invalid = SoftExtended::Infinity() - SoftExtended::Infinity();
  EXPECT_EQ(testing::BitsOf(invalid.ToDouble()), 0xFFF8'0000'0000'0000ULL);
  EXPECT_TRUE(std::isnan(invalid.ToDouble()));
}

// The tables hold each power's nearest extended value: the same bits the compiler gives the
// decimal literal.
TEST(SoftExtended, PowersOfTenMatchTheProcessorsLiterals) {
#ifndef ROVNICE_HAS_HARDWARE_REFERENCE
  GTEST_SKIP() << "long double is not the 80-bit format here";
#else
  const long double kSmall[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
                                1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
  const long double kMedium[] = {1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
                                 1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L};
  const long double kLarge[] = {1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
                                1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};
  const auto check = [](const auto& bits, const auto& literals) {
    ASSERT_EQ(std::size(bits), std::size(literals));
    for (std::size_t i = 0; i < std::size(bits); ++i) {
      const SoftExtended value = Fields(false, bits[i].exponent_field, bits[i].significand);
      EXPECT_EQ(testing::Describe(value), testing::Describe(testing::FromHardware(literals[i])))
          << i;
    }
  };
  check(kPowersOfTenSmallBits, kSmall);
  check(kPowersOfTenMediumBits, kMedium);
  check(kPowersOfTenLargeBits, kLarge);
#endif
}

// Every operation against the processor, 10^7 times each by default (ROVNICE_SWEEP_OPERATIONS
// sets another count).
TEST(SoftExtended, AgreesWithTheProcessorBitForBit) {
#ifndef ROVNICE_HAS_HARDWARE_REFERENCE
  GTEST_SKIP() << "long double is not the 80-bit format here";
#else
  const char* configured = std::getenv("ROVNICE_SWEEP_OPERATIONS");
  const long count = configured != nullptr ? std::atol(configured) : 10'000'000;
  testing::OperandSource source(20261216);
  for (int kind = 0; kind < testing::kOperationCount; ++kind) {
    const auto operation = static_cast<Operation>(kind);
    int failures = 0;
    for (long i = 0; i < count && failures < 10; ++i) {
      const SoftExtended a = source.Extended();
      const bool near = (operation == Operation::kAdd || operation == Operation::kSubtract) &&
                        source.Below(2) != 0;
      const SoftExtended b = near ? source.ExtendedNear(a) : source.Extended();
      const double d = operation == Operation::kFromDouble ? source.Double() : 0.0;
      const testing::Comparison comparison = testing::CompareOperation(operation, a, b, d);
      if (!comparison.agree) {
        ADD_FAILURE() << testing::DescribeMismatch(operation, a, b, d, comparison);
        ++failures;
      }
    }
  }
#endif
}

}  // namespace
}  // namespace rovnice
