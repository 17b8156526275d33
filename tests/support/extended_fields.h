// The bits of an extended value, whichever type the build has: sign and exponent field in 16 bits,
// then the 64-bit significand with its integer bit, as the x87 format lays them out.
#pragma once

#include <cstdint>
#include <cstring>

#include "textio/number/extended.h"

namespace rovnice::testing {

struct ExtendedBits {
  std::uint16_t sign_and_exponent;
  std::uint64_t significand;

  friend bool operator==(ExtendedBits, ExtendedBits) = default;
};

inline ExtendedBits BitsOf(Extended x) {
#ifdef ROVNICE_HARDWARE_EXTENDED
  // The x87 layout in memory: significand in bytes 0..7, then sign and exponent in bytes 8..9.
  unsigned char bytes[sizeof x];
  std::memcpy(bytes, &x, sizeof x);
  ExtendedBits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_and_exponent, bytes + 8, 2);
  return bits;
#else
  return {static_cast<std::uint16_t>((x.Negative() ? 0x8000 : 0) | x.ExponentField()),
          x.Significand()};
#endif
}

inline std::uint64_t BitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double DoubleFromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace rovnice::testing
