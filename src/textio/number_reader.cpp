#include "textio/number_reader.h"

#include <cstdint>

#include "textio/number/powers_of_ten.h"

namespace rovnice {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Consumes the longest run of digits at the front of text.
std::string_view TakeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  const std::string_view digits(text.data(), count);  // count ≤ text.size()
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

// value × 10 + digit for each digit of integer_digits, then of fraction_digits, each step rounded
// to the extended significand.  While the value is an integer below 2^64 every step is exact, so
// it is done in a plain integer until the next one would leave that range.
Extended AccumulateDigits(std::string_view integer_digits, std::string_view fraction_digits) {
  const std::size_t count = integer_digits.size() + fraction_digits.size();
  const auto digit = [&](std::size_t i) {
    const char c =
        i < integer_digits.size() ? integer_digits[i] : fraction_digits[i - integer_digits.size()];
    return c - '0';
  };
  constexpr std::uint64_t kLargest = ~std::uint64_t{0};
  std::uint64_t exact = 0;
  std::size_t i = 0;
  for (; i < count; ++i) {
    const auto next = static_cast<std::uint64_t>(digit(i));
    if (exact > (kLargest - next) / 10) break;
    exact = exact * 10 + next;
  }
  Extended value = exact;
  for (; i < count; ++i) {
    value = value * 10;
    value = value + digit(i);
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
  Extended value = AccumulateDigits(number.integer_digits, number.fraction_digits);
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
