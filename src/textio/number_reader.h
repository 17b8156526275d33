// Decimal number tokens: their grammar and their value.
//
//   token    = [sign] mantissa [exponent], the sign never the last character
//   mantissa = digit* ["." digit*]         (may be empty or the point alone)
//   exponent = ("E" | "e") [sign] digit+
//
// Scanning checks the grammar and splits the token; computing the value is a separate, pure step.
#pragma once

#include <string_view>

#include "textio/number/extended.h"

namespace rovnice {

// Exponent parts beyond this magnitude saturate here; it is far past the range that matters.
inline constexpr int kExponentSaturation = 1'000'000;

struct ScannedNumber {
  bool valid = false;
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  int exponent = 0;  // the exponent part, saturated at ±kExponentSaturation
};

ScannedNumber ScanNumber(std::string_view token);

struct NumberValue {
  Extended value = 0;
  bool overflow = false;  // the value lies beyond the extended range
};

// The value of a valid token: digits accumulated in extended precision, then scaled by the
// effective exponent, then signed.
NumberValue ValueOf(const ScannedNumber& number);

}  // namespace rovnice
