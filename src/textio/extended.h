// The extended-precision real: 64-bit significand, 15-bit exponent, rounding to nearest.
// Every intermediate of reading, scaling and formatting a number is held in it.
#pragma once

#include <array>
#include <limits>

namespace rovnice {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit format with a 64-bit significand");

// 10^0 .. 10^31, each the nearest extended value (exact up to 10^27).
inline constexpr std::array<Extended, 32> kPowersOfTenSmall = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};

// 10^(32 k) for k = 0 .. 15.
inline constexpr std::array<Extended, 16> kPowersOfTenMedium = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L};

// 10^(512 k) for k = 0 .. 9.
inline constexpr std::array<Extended, 10> kPowersOfTenLarge = {
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L, 1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};

// Decimal exponents whose magnitude reaches this limit are never scaled: a reader turns them
// into infinity or zero before scaling.
inline constexpr int kDecimalExponentLimit = 5120;

// value × 10^exponent for |exponent| < kDecimalExponentLimit, applied as up to three factors,
// each product or quotient rounded to the extended significand.  The result may overflow to
// infinity or underflow towards zero; the caller decides what that means.
constexpr Extended ScaleByPowerOfTen(Extended value, int exponent) {
  const bool multiply = exponent > 0;
  const int magnitude = multiply ? exponent : -exponent;
  const Extended factors[] = {kPowersOfTenSmall[magnitude % 32],
                              kPowersOfTenMedium[(magnitude / 32) % 16],
                              kPowersOfTenLarge[magnitude / 512]};
  for (int step = 0; step < 3; ++step) {
    if (step > 0 && factors[step] == 1) continue;
    value = multiply ? value * factors[step] : value / factors[step];
  }
  return value;
}

}  // namespace rovnice
