// The powers of ten that reading and formatting scale by, and the scaling itself: a decimal
// exponent applied as up to three factors, each step rounded to the extended significand.
#pragma once

#include <array>
#include <cstdint>

#include "textio/number/extended.h"

namespace rovnice {

// A power of ten as the nearest extended value: significand × 2^(exponent_field − 16383 − 63).
struct PowerOfTen {
  std::uint64_t significand;
  std::int32_t exponent_field;
};

template <std::size_t N>
constexpr std::array<Extended, N> MakePowers(const PowerOfTen (&powers)[N]) {
  std::array<Extended, N> values{};
  for (std::size_t i = 0; i < N; ++i)
    values[i] = MakeExtended(powers[i].exponent_field, powers[i].significand);
  return values;
}

// 10^0 .. 10^31 (exact up to 10^27).
inline constexpr PowerOfTen kPowersOfTenSmallBits[] = {
    {0x8000000000000000ULL, 16383}, {0xA000000000000000ULL, 16386}, {0xC800000000000000ULL, 16389},
    {0xFA00000000000000ULL, 16392}, {0x9C40000000000000ULL, 16396}, {0xC350000000000000ULL, 16399},
    {0xF424000000000000ULL, 16402}, {0x9896800000000000ULL, 16406}, {0xBEBC200000000000ULL, 16409},
    {0xEE6B280000000000ULL, 16412}, {0x9502F90000000000ULL, 16416}, {0xBA43B74000000000ULL, 16419},
    {0xE8D4A51000000000ULL, 16422}, {0x9184E72A00000000ULL, 16426}, {0xB5E620F480000000ULL, 16429},
    {0xE35FA931A0000000ULL, 16432}, {0x8E1BC9BF04000000ULL, 16436}, {0xB1A2BC2EC5000000ULL, 16439},
    {0xDE0B6B3A76400000ULL, 16442}, {0x8AC7230489E80000ULL, 16446}, {0xAD78EBC5AC620000ULL, 16449},
    {0xD8D726B7177A8000ULL, 16452}, {0x878678326EAC9000ULL, 16456}, {0xA968163F0A57B400ULL, 16459},
    {0xD3C21BCECCEDA100ULL, 16462}, {0x84595161401484A0ULL, 16466}, {0xA56FA5B99019A5C8ULL, 16469},
    {0xCECB8F27F4200F3AULL, 16472}, {0x813F3978F8940984ULL, 16476}, {0xA18F07D736B90BE5ULL, 16479},
    {0xC9F2C9CD04674EDFULL, 16482}, {0xFC6F7C4045812296ULL, 16485},
};

// 10^(32 k) for k = 0 .. 15.
inline constexpr PowerOfTen kPowersOfTenMediumBits[] = {
    {0x8000000000000000ULL, 16383}, {0x9DC5ADA82B70B59EULL, 16489}, {0xC2781F49FFCFA6D5ULL, 16595},
    {0xEFB3AB16C59B14A3ULL, 16701}, {0x93BA47C980E98CE0ULL, 16808}, {0xB616A12B7FE617AAULL, 16914},
    {0xE070F78D3927556BULL, 17020}, {0x8A5296FFE33CC930ULL, 17127}, {0xAA7EEBFB9DF9DE8EULL, 17233},
    {0xD226FC195C6A2F8CULL, 17339}, {0x81842F29F2CCE376ULL, 17446}, {0x9FA42700DB900AD2ULL, 17552},
    {0xC4C5E310AEF8AA17ULL, 17658}, {0xF28A9C07E9B09C59ULL, 17764}, {0x957A4AE1EBF7F3D4ULL, 17871},
    {0xB83ED8DC0795A262ULL, 17977},
};

// 10^(512 k) for k = 0 .. 9.
inline constexpr PowerOfTen kPowersOfTenLargeBits[] = {
    {0x8000000000000000ULL, 16383}, {0xE319A0AEA60E91C7ULL, 18083}, {0xC976758681750C17ULL, 19784},
    {0xB2B8353B3993A7E4ULL, 21485}, {0x9E8B3B5DC53D5DE5ULL, 23186}, {0x8CA554C020A1F0A6ULL, 24887},
    {0xF9895D25D88B5A8BULL, 26587}, {0xDD5DC8A2BF27F3F8ULL, 28288}, {0xC46052028A20979BULL, 29989},
    {0xAE3511626ED559F0ULL, 31690},
};

inline constexpr std::array<Extended, 32> kPowersOfTenSmall = MakePowers(kPowersOfTenSmallBits);
inline constexpr std::array<Extended, 16> kPowersOfTenMedium = MakePowers(kPowersOfTenMediumBits);
inline constexpr std::array<Extended, 10> kPowersOfTenLarge = MakePowers(kPowersOfTenLargeBits);

// Decimal exponents whose magnitude reaches this limit are never scaled: a reader turns them
// into infinity or zero before scaling.
inline constexpr int kDecimalExponentLimit = 5120;

// value × 10^exponent for |exponent| < kDecimalExponentLimit, applied as up to three factors,
// each product or quotient rounded to the extended significand; a factor of 1 is skipped (it
// would change nothing).  The result may overflow to infinity or underflow towards zero; the
// caller decides what that means.
inline Extended ScaleByPowerOfTen(Extended value, int exponent) {
  const bool multiply = exponent > 0;
  const int magnitude = multiply ? exponent : -exponent;
  const int indices[] = {magnitude % 32, (magnitude / 32) % 16, magnitude / 512};
  const Extended* const tables[] = {kPowersOfTenSmall.data(), kPowersOfTenMedium.data(),
                                    kPowersOfTenLarge.data()};
  for (int step = 0; step < 3; ++step) {
    if (indices[step] == 0) continue;
    const Extended factor = tables[step][indices[step]];
    value = multiply ? value * factor : value / factor;
  }
  return value;
}

}  // namespace rovnice
