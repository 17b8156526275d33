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
      {two_to_120, " 1.3E+0036"},
      {-two_to_120, "-1.3E+0036"},
      {1e40, " 1.0E+0040"},
      {-1e40, "-1.0E+0040"},
      {1.2e39, " 1.2E+0039"},
      {1.36e36, " 1.4E+0036"},
      {1.7976931348623157e308, " 1.8E+0308"},
      {1.26e50, " 1.2E+0050"},  // mantissa 12.6: the carry digit leads, two digits are shown
      {9.96e99, " 1.0E+0100"},  // rounding carries into a new leading digit
  };
  for (const Case& c : kCases) EXPECT_EQ(Format(c.value), c.text) << c.value;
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
