// Tokens and doubles whose exact results were worked out from the reading and formatting rules in
// exact rational arithmetic (tests/tables/make_tables.py): the same bits on every platform and
// with either extended type.
#include "tables/hard_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/extended_fields.h"
#include "support/failure_capture.h"
#include "textio/number/real_store.h"
#include "textio/number_formatter.h"
#include "textio/number_reader.h"

namespace rovnice::testing {
namespace {

// Pads to 16 digits, so that two bit patterns line up in a failure message; with the terminator
// they take 17 of the 24 bytes.
std::string Hex(std::uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
  return text;
}

TEST(HardTokens, ReadToTheirExactExtendedAndDoubleBits) {
  for (const HardToken& row : kHardTokens) {
    const ScannedNumber number = ScanNumber(row.token);
    ASSERT_TRUE(number.valid) << row.token;
    const NumberValue value = ValueOf(number);
    ASSERT_FALSE(value.overflow) << row.token;
    const ExtendedBits bits = BitsOf(value.value);
    EXPECT_EQ(bits.sign_and_exponent, row.sign_and_exponent) << row.token << ": " << row.why;
    EXPECT_EQ(Hex(bits.significand), Hex(row.significand)) << row.token << ": " << row.why;
    if (row.store_overflows) {
#ifdef ROVNICE_FAILURES_COME_BACK
      // The extended bits above are checked on every platform, but StoreToDouble raises a failure
      // for this row, so this half runs only where a failure can jump back into the test.
      const auto failure = testing::CatchFailure([&] { StoreToDouble(value.value); });
      EXPECT_TRUE(failure.has_value() && failure->kind == "EOverflow")
          << row.token << ": " << row.why;
#endif
    } else {
      // StoreToDouble sees only the extended value, already rounded once, so the expected double
      // is the result of two roundings and not of one from the token.
      EXPECT_EQ(Hex(BitsOf(StoreToDouble(value.value))), Hex(row.double_bits))
          << row.token << ": " << row.why;
    }
  }
}

TEST(HardFormats, WriteTheDigitsTheRoundingStepsGive) {
  for (const HardFormat& row : kHardFormats) {
    // The input comes as bits, so no decimal literal has to be converted before the formatter sees
    // it.
    EXPECT_EQ(FormatReal(DoubleFromBits(row.double_bits), 6, 2).View(), row.text)
        << Hex(row.double_bits) << ": " << row.why;
  }
}

}  // namespace
}  // namespace rovnice::testing
