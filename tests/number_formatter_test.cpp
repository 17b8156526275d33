#include "textio/number_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rovnice {
namespace {

std::string Format(double value) {
  return std::string(FormatReal(value, 6, 2).View());
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Case {
  double value;
  const char* text;
};

TEST(NumberFormat, FixedNotation) {
  const Case kCases[] = {
      {-4.0 / 3.0, " -1.33"},
      {2.5, "  2.50"},
      {22.0 / 7.0, "  3.14"},
      {-0.0, " -0.00"},
      {0.0, "  0.00"},
      {0.125, "  0.13"},  // half up at the second decimal
      {-0.125, " -0.13"},
      {0.375, "  0.38"},
      {-0.001, " -0.00"},  // rounds to zero, keeps its sign
      {5e-324, "  0.00"},
      {12.0, " 12.00"},
      {100.0, "100.00"},
      {-1000.0, "-1000.00"},
      {123456.789, "123456.79"},
      {1e17, "100000000000000000.00"},
      {123456789012345678.0, "123456789012345680.00"},
      {1e30, "1000000000000000020000000000000.00"},  // 18 significant digits, then zeros
  };
  for (const Case& c : kCases) EXPECT_EQ(Format(c.value), c.text) << c.value;
}

TEST(NumberFormat, ThirdDecimalAfterSeventeenPlaces) {
  // Each of these doubles lies just below the written tie; rounding to 17 places first makes
  // the third decimal a 5 for the first ones, but not for 2.675 or 9.995.
  const Case kCases[] = {
      {0.015, "  0.02"},  {0.045, "  0.05"},    {0.005, "  0.01"},  {-0.015, " -0.02"},
      {2.675, "  2.67"},  {9.995, "  9.99"},    {99.995, "100.00"}, {9.999, " 10.00"},
      {-9.999, "-10.00"}, {0.994999, "  0.99"}, {0.995, "  1.00"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Format(c.value), c.text) << c.value;
}

TEST(NumberFormat, InfinityAndNotANumber) {
  EXPECT_EQ(Format(kInfinity), "  +Inf");
  EXPECT_EQ(Format(-kInfinity), "  -Inf");
  EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN()), "   Nan");
}

TEST(NumberFormat, ScientificFromTwoToThe120) {
  const double two_to_120 = std::ldexp(1.0, 120);
  const Case kCases[] = {
      {two_to_120, " 1.3E+0036"}, {-two_to_120, "-1.3E+0036"},
      {1e40, " 1.0E+0040"},       {-1e40, "-1.0E+0040"},
      {1.36e36, " 1.4E+0036"},    {1.7976931348623157e308, " 1.8E+0308"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Format(c.value), c.text) << c.value;
}

TEST(NumberFormat, ScientificRoundsAtTheLastDigitShown) {
  // The scaling may leave a mantissa of 10 or more; its carry digit then leads the digits shown,
  // and the rounding moves one place left with them.
  const struct {
    double value;
    int width;
    const char* text;
  } kCases[] = {
      // mantissa 10 or more
      {1.2e39, 6, " 1.2E+0039"},
      {1.25e50, 6, " 1.2E+0050"},       // 12.4999...: just below the tie
      {1.2500001e50, 6, " 1.3E+0050"},  // just above it
      {1.26e50, 6, " 1.3E+0050"},
      {1.45e50, 6, " 1.5E+0050"},  // 14.50000000000000007
      {-1.26e50, 6, "-1.3E+0050"},
      {1.255e50, 11, " 1.25E+0050"},                 // 12.549999999999999
      {1.0996e50, 11, " 1.10E+0050"},                // the rounding carries past a 9
      {1.25e300, 26, " 1.25000000000000007E+0300"},  // 12.500000000000000657: all 18 digits
      // mantissa below 10
      {1.25e40, 6, " 1.3E+0040"},  // 1.2500000000000000078
      {1.55e40, 6, " 1.5E+0040"},  // 1.5499999999999999
      {1.975e50, 11, " 1.98E+0050"},
      {1.995e50, 11, " 1.99E+0050"},
      {9.96e99, 6, " 1.0E+0100"},  // the rounding carries into a new leading digit
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::string(FormatReal(c.value, c.width, 2).View()), c.text) << c.value;
  }
}

TEST(NumberFormat, LargestFixedValueHas37IntegerDigits) {
  // 2^120 - 2^67 scales to 13.29...: the carry digit leads the 18 digits, then come zeros.
  EXPECT_EQ(Format(std::nextafter(std::ldexp(1.0, 120), 0.0)),
            "1329227995784915725" + std::string(18, '0') + ".00");
}

TEST(NumberFormat, WidthIsAMinimum) {
  EXPECT_EQ(std::string(FormatReal(-1.5, 10, 2).View()), "     -1.50");
  EXPECT_EQ(std::string(FormatReal(1.5, 0, 2).View()), "1.50");
  EXPECT_EQ(std::string(FormatReal(1.5, 6, 0).View()), "     2");
  EXPECT_EQ(std::string(FormatReal(1e40, 12, 2).View()), " 1.000E+0040");
}

}  // namespace
}  // namespace rovnice
