#include "textio/number_reader.h"

namespace rovnice {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Consumes the longest run of digits at the front of text.
std::string_view TakeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  const std::string_view digits = text.substr(0, count);
  text.remove_prefix(count);
  return digits;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

int SaturatedExponent(std::string_view digits, bool negative) {
  int magnitude = 0;
  for (const char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude >= kExponentSaturation) {
      magnitude = kExponentSaturation;
      break;
    }
  }
  return negative ? -magnitude : magnitude;
}

Extended AccumulateDigits(Extended value, std::string_view digits) {
  for (const char c : digits) {
    value = value * 10;  // each step rounded to the extended significand
    value = value + (c - '0');
  }
  return value;
}

}  // namespace

ScannedNumber ScanNumber(std::string_view token) {
  ScannedNumber number;
  std::string_view rest = token;
  if (TakeChar(rest, '-')) {
    number.negative = true;
  } else {
    TakeChar(rest, '+');
  }
  if (rest.size() != token.size() && rest.empty()) return {};  // a lone sign

  number.integer_digits = TakeDigits(rest);
  if (TakeChar(rest, '.')) number.fraction_digits = TakeDigits(rest);
  if (TakeChar(rest, 'E') || TakeChar(rest, 'e')) {
    const bool negative_exponent = TakeChar(rest, '-');
    if (!negative_exponent) TakeChar(rest, '+');
    const std::string_view exponent_digits = TakeDigits(rest);
    if (exponent_digits.empty()) return {};
    number.exponent = SaturatedExponent(exponent_digits, negative_exponent);
  }
  number.valid = rest.empty();
  return number;
}

NumberValue ValueOf(const ScannedNumber& number) {
  Extended value =
      AccumulateDigits(AccumulateDigits(0, number.integer_digits), number.fraction_digits);
  const int exponent = number.exponent - static_cast<int>(number.fraction_digits.size());
  NumberValue result;
  if (exponent >= kDecimalExponentLimit) {
    value = kExtendedInfinity;
  } else if (exponent <= -kDecimalExponentLimit) {
    value = 0;
  } else {
    value = ScaleByPowerOfTen(value, exponent);
    result.overflow = IsInf(value);
  }
  result.value = number.negative ? -value : value;
  return result;
}

}  // namespace rovnice
