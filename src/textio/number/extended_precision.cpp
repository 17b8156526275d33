#include "textio/number/extended.h"

namespace rovnice {

void UseFullExtendedPrecision() {
#ifdef ROVNICE_HARDWARE_EXTENDED
  // The x87 control word's precision field, bits 8 and 9: 0b11 is the 64-bit significand.
  constexpr std::uint16_t kFullPrecision = 0x0300;
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control |= kFullPrecision;
  __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}

}  // namespace rovnice
