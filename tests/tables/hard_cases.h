// Made by tests/tables/make_tables.py from the reading and formatting rules in exact
// rational arithmetic; do not edit by hand.
#pragma once

#include <cstdint>

namespace rovnice::testing {

struct HardToken {
  const char* token;
  std::uint16_t sign_and_exponent;  // the extended value
  std::uint64_t significand;
  std::uint64_t double_bits;  // stored as a double, or infinity where
  bool store_overflows;       // a finite value is too large to store
  const char* why;
};

inline constexpr HardToken kHardTokens[] = {
    {"9007199254740993", 0x4034, 0x8000000000000400ULL, 0x4340000000000000ULL, false,
     "2^53 + 1: a tie, to even (down)"},
    {"9007199254740995", 0x4034, 0x8000000000000C00ULL, 0x4340000000000002ULL, false,
     "2^53 + 3: a tie, to even (up)"},
    {"4503599627370496.5", 0x4033, 0x8000000000000400ULL, 0x4330000000000000ULL, false,
     "2^52 + 1/2: a tie, to even (down)"},
    {"4503599627370497.5", 0x4033, 0x8000000000000C00ULL, 0x4330000000000002ULL, false,
     "2^52 + 3/2: a tie, to even (up)"},
    {"-9007199254740993", 0xC034, 0x8000000000000400ULL, 0xC340000000000000ULL, false,
     "a negative tie"},
    {"18446744073709551617", 0x403F, 0x8000000000000000ULL, 0x43F0000000000000ULL, false,
     "2^64 + 1: the extended tie, to even"},
    {"18446744073709551619", 0x403F, 0x8000000000000002ULL, 0x43F0000000000000ULL, false,
     "2^64 + 3: the extended tie, up"},
    {"123456789012345678901234567890", 0x405F, 0xC77487FB61B9F076ULL, 0x45F8EE90FF6C373EULL, false,
     "thirty digits, rounded as they accumulate"},
    {"2.2250738585072014e-308", 0x3C01, 0x8000000000000046ULL, 0x0010000000000000ULL, false,
     "the smallest normal double"},
    {"2.2250738585072011e-308", 0x3C00, 0xFFFFFFFFFFFFF6D6ULL, 0x000FFFFFFFFFFFFFULL, false,
     "the largest subnormal double"},
    {"2.22507385850720113605e-308", 0x3C00, 0xFFFFFFFFFFFFF800ULL, 0x0010000000000000ULL, false,
     "just below the smallest normal: rounds up to it"},
    {"4.9406564584124654e-324", 0x3BCC, 0xFFFFFFFFFFFFFF64ULL, 0x0000000000000001ULL, false,
     "the smallest subnormal double"},
    {"2.4703282292062327e-324", 0x3BCB, 0xFFFFFFFFFFFFFF64ULL, 0x0000000000000000ULL, false,
     "below half the smallest subnormal: zero"},
    {"2.4703282292062328e-324", 0x3BCC, 0x8000000000000127ULL, 0x0000000000000001ULL, false,
     "above half the smallest subnormal: rounds up to it"},
    {"7.4109846876186982e-324", 0x3BCD, 0xC000000000000045ULL, 0x0000000000000002ULL, false,
     "a tie between subnormals 1 and 2 units: to even"},
    {"1e-310", 0x3BF9, 0x93445B8731587EA4ULL, 0x000012688B70E62BULL, false, "a subnormal double"},
    {"-1e-320", 0xBBD7, 0xFD00B897478238D0ULL, 0x80000000000007E8ULL, false,
     "a negative subnormal double"},
    {"1234567890123456789012345678901234567890123456789012345678901234", 0x40D0,
     0xC01180C3C9BD18B8ULL, 0x4D080230187937A3ULL, false, "64 integer digits"},
    {"9999999999999999999999999999999999999999999999999999999999999999", 0x40D3,
     0xC2781F49FFCFA6D6ULL, 0x4D384F03E93FF9F5ULL, false, "64 nines"},
    {".999999999999999999999999999999999999999999999999999999999999999", 0x3FFF,
     0x8000000000000001ULL, 0x3FF0000000000000ULL, false, "63 fraction nines"},
    {"0.00000000000000000000000000000000000000000000000000000000000001", 0x3F31,
     0x83A3EEEEF9153E89ULL, 0x3310747DDDDF22A8ULL, false, "1e-62 in 64 bytes"},
    {"-1.23456789012345678901234567890123456789012345678901234567890e9", 0xC01D,
     0x932C05A43F35BA70ULL, 0xC1D26580B487E6B7ULL, false, "a 64-byte token"},
    {"1e27", 0x4058, 0xCECB8F27F4200F3AULL, 0x4589D971E4FE8402ULL, false,
     "10^27: the largest exact small power"},
    {"1e31", 0x4065, 0xFC6F7C4045812296ULL, 0x465F8DEF8808B024ULL, false,
     "the small factor 10^31 alone"},
    {"3e-31", 0x3F99, 0xC2B60CC270E5FB6FULL, 0x399856C1984E1CBFULL, false,
     "dividing by the small factor alone"},
    {"1e32", 0x4069, 0x9DC5ADA82B70B59EULL, 0x4693B8B5B5056E17ULL, false,
     "the medium factor 10^32 alone"},
    {"7e-160", 0x3DEE, 0x9D76448160052C81ULL, 0x1EE3AEC8902C00A6ULL, false,
     "the medium factor 10^160 alone, dividing"},
    {"1.7976931348623157e308", 0x43FE, 0xFFFFFFFFFFFFF7ACULL, 0x7FEFFFFFFFFFFFFFULL, false,
     "the largest double: small and medium factors"},
    {"1.7976931348623158e308", 0x43FE, 0xFFFFFFFFFFFFFBAEULL, 0x7FEFFFFFFFFFFFFFULL, false,
     "rounds down to the largest double"},
    {"5e-324", 0x3BCD, 0x818995CE7AA0E1B2ULL, 0x0000000000000001ULL, false,
     "small and medium factors, dividing, into the subnormals"},
    {"1e-512", 0x395A, 0x9049EE32DB23D21CULL, 0x0000000000000000ULL, false,
     "the large factor alone: an extended value, zero as a double"},
    {"123e-4700", 0x0308, 0xEBA5018CA6A4D1C3ULL, 0x0000000000000000ULL, false,
     "all three factors, dividing: zero as a double"},
    {"1e-4940", 0x0000, 0x0000000663278E62ULL, 0x0000000000000000ULL, false,
     "an extended subnormal"},
    {"1.18973149535723176e4932", 0x7FFE, 0xFFFFFFFFFFFFFFB0ULL, 0x7FF0000000000000ULL, true,
     "near the top of the extended range: all three factors"},
    {"0e5119", 0x0000, 0x0000000000000000ULL, 0x0000000000000000ULL, false,
     "zero digits below the limit: zero"},
    {"0e5120", 0x7FFF, 0x8000000000000000ULL, 0x7FF0000000000000ULL, false,
     "at the limit: infinity whatever the digits"},
    {"-0e5120", 0xFFFF, 0x8000000000000000ULL, 0xFFF0000000000000ULL, false, "negative infinity"},
    {"0.0e5120", 0x0000, 0x0000000000000000ULL, 0x0000000000000000ULL, false,
     "a fraction digit brings it back under the limit"},
    {"1e-5119", 0x0000, 0x0000000000000000ULL, 0x0000000000000000ULL, false,
     "just above the lower limit: scaled, underflows to zero"},
    {"1e-5120", 0x0000, 0x0000000000000000ULL, 0x0000000000000000ULL, false,
     "at the lower limit: zero without scaling"},
    {"10000e-5120", 0x0000, 0x0000000000000000ULL, 0x0000000000000000ULL, false,
     "at the lower limit though the value is larger: zero"},
    {"1439392162515974571412868e-24", 0x3FFF, 0xB83E009C0FFA5C00ULL, 0x3FF707C01381FF4CULL, false,
     "two-stage rounding: the correctly rounded double is 0x3ff707c01381ff4b"},
    {"6739532657109106500000001e-9", 0x4033, 0xBF8C8DCFD54393FEULL, 0x4337F191B9FAA872ULL, false,
     "two-stage rounding: the correctly rounded double is 0x4337f191b9faa873"},
    {"1346063040697166416840267e6", 0x4063, 0x87EAEA011A865400ULL, 0x4630FD5D402350CAULL, false,
     "two-stage rounding: the correctly rounded double is 0x4630fd5d402350cb"},
    {"1553964862706331391465146e-33", 0x3FE1, 0xD59347273C304C00ULL, 0x3E1AB268E4E7860AULL, false,
     "two-stage rounding: the correctly rounded double is 0x3e1ab268e4e78609"},
    {"1110662274449608104398360e247", 0x4383, 0xA8303743E7158C00ULL, 0x78350606E87CE2B2ULL, false,
     "two-stage rounding: the correctly rounded double is 0x78350606e87ce2b1"},
    {"1471740776336774414459923e-325", 0x3C17, 0xC9DA9373182F2C00ULL, 0x01793B526E6305E6ULL, false,
     "two-stage rounding: the correctly rounded double is 0x1793b526e6305e5"},
    {"1118811655007502799287841e-344", 0x3BD8, 0x8D87FFFFFFFFFFFFULL, 0x00000000000008D8ULL, false,
     "two-stage rounding: the correctly rounded double is 0x8d9"},
};

struct HardFormat {
  std::uint64_t double_bits;
  const char* text;  // width 6, 2 decimals
  const char* why;
};

inline constexpr HardFormat kHardFormats[] = {
    {0x3F8EB851EB851EB8ULL, "  0.02",
     "just below 0.015; the 17-place rounding makes the third decimal 5"},
    {0x4005666666666666ULL, "  2.67", "just below 2.675; stays below after 17 places"},
    {0x3FC0000000000000ULL, "  0.13", "an exact tie at the second decimal: half up"},
    {0x46293E5939A08CEAULL, "1000000000000000020000000000000.00",
     "18 significant digits, then zeros"},
    {0x437B69B4BA630F35ULL, "123456789012345680.00", "18 digits, the last one rounded"},
    {0x4023FD70A3D70A3DULL, "  9.99", "just below 9.995"},
    {0x4058FFAE147AE148ULL, "100.00", "just below 99.995; the 17-place rounding reaches it"},
    {0x476FFFFFFFFFFFFFULL, "1329227995784915725000000000000000000.00",
     "below 2^120 with 37 integer digits, 18 significant"},
    {0x432FFFFFFFFFFFFFULL, "4503599627370495.50",
     "16 integer digits and a half: the decimals past 18 digits are zeros"},
    {0x4376345785D8A000ULL, "100000000000000000.00", "scaled by 10^17 exactly"},
    {0x3F747AE147AE147BULL, "  0.01", "rounds up to 0.005 as a double, written 0.01"},
};

struct StoreSensitiveRun {
  const char* input;
  const char* line;
  const char* why;
};

inline constexpr StoreSensitiveRun kStoreSensitiveRuns[] = {
    {"3 0.104999999999999982236431605997495353221893310546875\n\n", "x =  -0.04",
     "the quotient must be rounded to a double where it is stored"},
    {"3 449999999999999861916011e-25\n\n", "x =  -0.01",
     "the value read must be rounded to a double where it is stored"},
};

}  // namespace rovnice::testing
