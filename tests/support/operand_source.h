// Operands for checking extended arithmetic, drawn as floating-point test suites draw them: random
// bits, significands made of long runs of ones and zeros or of few bits (so that exact ties come
// up), the extreme exponents, the ends of the double range, subnormals, zeros of both signs and
// infinities.
#pragma once

#include <cstdint>
#include <cstring>

#include "support/hardware_reference.h"
#include "textio/number/soft_extended.h"

namespace rovnice::testing {

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : state_(seed) {}

  // splitmix64: fast, and every seed gives a full-period sequence.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

  std::uint64_t Significand() {
    switch (Below(8)) {
      case 0:
      case 1:
      case 2:
        return Next();
      case 3: {  // ones then zeros, or zeros then ones
        const int ones = static_cast<int>(Below(65));
        const std::uint64_t run = ones == 64 ? ~0ULL : ~(~0ULL << ones);
        return Below(2) != 0 ? run << (64 - ones) % 64 : run;
      }
      case 4: {  // a run of ones somewhere inside
        const int start = static_cast<int>(Below(64));
        const int length = static_cast<int>(Below(64 - start)) + 1;
        const std::uint64_t run = length == 64 ? ~0ULL : ~(~0ULL << length);
        return run << start;
      }
      case 5:  // few bits: products and sums of such values land on exact ties
        return (Next() >> 32 | 1) << Below(33);
      case 6:  // one bit off a tie when rounding to a double, or exactly on it
        return (Next() & ~0x7FFULL) | (0x3FF + Below(3));
      default: {
        constexpr std::uint64_t kEdges[] = {0, 1, ~0ULL, 1ULL << 63, (1ULL << 63) | 1, ~0ULL - 1};
        return kEdges[Below(6)];
      }
    }
  }

  std::uint32_t ExponentField() {
    constexpr std::int32_t kBias = SoftExtended::kBias;
    switch (Below(8)) {
      case 0:
        return Below(0x8000);
      case 1:
      case 2:
        return kBias - 70 + Below(141);
      case 3: {  // the ends of the double range: largest, smallest normal, smallest subnormal
        constexpr std::int32_t kEnds[] = {kBias + 1023, kBias - 1022, kBias - 1074};
        return kEnds[Below(3)] - 66 + Below(133);
      }
      case 4:  // the extended range's own ends
        return Below(2) != 0 ? Below(70) : 0x7FFF - Below(70);
      case 5:
        return Below(2) != 0 ? 0 : 0x7FFF;  // subnormals and zeros; infinities and NaNs
      default:
        return kBias - 4000 + Below(8001);
    }
  }

  SoftExtended Extended() {
    return CanonicalExtended(Below(2) != 0, ExponentField(), Significand());
  }

  // An operand near another in exponent, so that sums cancel and align in every way.
  SoftExtended ExtendedNear(SoftExtended other) {
    const std::int32_t exponent =
        other.ExponentField() - 70 + static_cast<std::int32_t>(Below(141));
    if (exponent < 0 || exponent > 0x7FFF) return Extended();
    return CanonicalExtended(Below(2) != 0, static_cast<std::uint32_t>(exponent), Significand());
  }

  double Double() {
    std::uint64_t bits;
    switch (Below(4)) {
      case 0:
        bits = Next();
        break;
      case 1:  // subnormals and zeros
        bits = (Next() & 0x800F'FFFF'FFFF'FFFFULL) >> Below(53);
        bits |= Next() & 0x8000'0000'0000'0000ULL;
        break;
      default:
        bits = (Significand() >> 12) | static_cast<std::uint64_t>(Below(0x800)) << 52 |
               (Next() & 0x8000'0000'0000'0000ULL);
        break;
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  std::uint64_t state_;
};

}  // namespace rovnice::testing
