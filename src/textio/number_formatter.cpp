#include "textio/number_formatter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "textio/number/powers_of_ten.h"

namespace rovnice {
namespace {

// Decimal exponents above this are written in scientific notation; for a double that is exactly
// the magnitudes from 2^120 up.
constexpr int kLargestFixedExponent = 35;
constexpr int kSignificantDigits = 18;

struct ScaledMagnitude {
  Extended mantissa;  // below 16; 10 or more is possible
  int exponent;       // magnitude = mantissa × 10^exponent
};

// k = floor(e × log10 2) for the binary exponent e, from a 16-bit signed multiplication whose
// high half is taken.
int DecimalExponentEstimate(int binary_exponent) {
  const std::int32_t product = static_cast<std::int16_t>(binary_exponent) * 19728;
  return product >> 16;
}

// Divides a magnitude of 10 or more by powers of ten until its estimate says it is below 10.
ScaledMagnitude Scale(Extended magnitude) {
  ScaledMagnitude scaled{magnitude, 0};
  if (magnitude < 10) return scaled;
  for (;;) {
    const int k = DecimalExponentEstimate(BinaryExponent(scaled.mantissa));
    if (k == 0) return scaled;
    scaled.exponent += k;
    scaled.mantissa = ScaleByPowerOfTen(scaled.mantissa, -k);
  }
}

// S[0] is a carry digit, S[1..18] the 18 digits of mantissa × 10^17, and every position after
// S[18] holds "0", so the digits past the 18th significant one read as zeros.
struct DigitString {
  char digits[64];
};

DigitString MakeDigits(Extended mantissa) {
  constexpr std::uint64_t kCarryValue = 1'000'000'000'000'000'000ULL;  // 10^18
  DigitString s;
  std::fill(std::begin(s.digits), std::end(s.digits), '0');
  // Rounded to the extended significand, then to the nearest integer, ties to even.
  std::uint64_t t = RoundToInteger(mantissa * kPowersOfTenSmall[17]);
  if (t >= kCarryValue) {
    s.digits[0] = '1';
    t -= kCarryValue;
  }
  for (int i = kSignificantDigits; i >= 1; --i, t /= 10)
    s.digits[i] = static_cast<char>('0' + t % 10);
  return s;
}

// Rounds half up at S[n] from S[n + 1] alone, carrying leftwards; from n = 18 on nothing rounds.
void RoundAt(DigitString& s, int n) {
  if (n >= kSignificantDigits || s.digits[n + 1] < '5') return;
  for (int i = n; i >= 0; --i) {
    if (s.digits[i] != '9') {
      ++s.digits[i];
      return;
    }
    s.digits[i] = '0';
  }
}

void AppendFixed(FormattedNumber& text, ScaledMagnitude scaled, int decimals) {
  const int n = scaled.exponent + 1 + decimals;  // the integer digits plus the decimals
  DigitString s = MakeDigits(scaled.mantissa);
  RoundAt(s, n);
  const int first = s.digits[0] == '0' ? 1 : 0;
  const int integer_digits = n - decimals + 1 - first;
  text.Append({s.digits + first, static_cast<std::size_t>(integer_digits)});
  if (decimals > 0) {
    text.Append('.');
    text.Append({s.digits + first + integer_digits, static_cast<std::size_t>(decimals)});
  }
}

// The shown digits are S[0..significant-1] when the carry digit leads, else S[1..significant];
// either way the rounding lands on the last one shown.
void AppendScientific(FormattedNumber& text, ScaledMagnitude scaled, int significant) {
  DigitString s = MakeDigits(scaled.mantissa);
  const bool carry_leads = s.digits[0] != '0';
  RoundAt(s, carry_leads ? significant - 1 : significant);
  int first = 1;
  if (s.digits[0] != '0') {  // the carry digit led, or the rounding carried into it
    first = 0;
    ++scaled.exponent;
  }
  text.Append(s.digits[first]);
  text.Append('.');
  text.Append({s.digits + first + 1, static_cast<std::size_t>(significant - 1)});
  text.Append('E');
  text.Append(scaled.exponent < 0 ? '-' : '+');
  const int exponent = std::abs(scaled.exponent);
  for (const int place : {1000, 100, 10, 1})
    text.Append(static_cast<char>('0' + exponent / place % 10));
}

FormattedNumber Unpadded(double value, int width, int decimals) {
  FormattedNumber text;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    text.Append("Nan");
  } else if (std::isinf(value)) {
    text.Append(negative ? "-Inf" : "+Inf");
  } else {
    const ScaledMagnitude scaled = Scale(Abs(Extended(value)));
    if (scaled.exponent > kLargestFixedExponent) {
      text.Append(negative ? '-' : ' ');
      AppendScientific(text, scaled, std::clamp(width - 8, 2, kSignificantDigits));
    } else {
      if (negative) text.Append('-');
      AppendFixed(text, scaled, decimals);
    }
  }
  return text;
}

}  // namespace

FormattedNumber FormatReal(double value, int width, int decimals) {
  const FormattedNumber body = Unpadded(value, width, decimals);
  FormattedNumber field;
  const auto length = static_cast<int>(body.View().size());
  if (length < width) field.AppendRepeated(' ', static_cast<std::size_t>(width - length));
  field.Append(body.View());
  return field;
}

}  // namespace rovnice
