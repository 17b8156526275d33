// The extended-precision real: 64-bit significand, 15-bit exponent, rounding to nearest.
// Every intermediate of reading, scaling and formatting a number is held in it.
//
// This is the one place that decides what Extended is: the processor's own type where long double
// is the x87 80-bit format (x86-64 and i386, Linux and Windows), SoftExtended everywhere else
// (long double is a double on 32-bit ARM, IBM's double-double on ppc64el, the 128-bit format on
// aarch64, riscv64 and s390x) or when ROVNICE_SOFT_EXTENDED is defined.  Both give the same bits;
// the rest of the program uses only what both offer (ExtendedArithmetic, below), MakeExtended and
// kExtendedInfinity.  The tests and the build ask the same macros:
//   ROVNICE_X87_LONG_DOUBLE    long double is the x87 format here, whatever the build uses
//                              (long_double_format.h);
//   ROVNICE_HARDWARE_EXTENDED  the build uses it as Extended.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "textio/number/long_double_format.h"

#if defined(ROVNICE_X87_LONG_DOUBLE) && !defined(ROVNICE_SOFT_EXTENDED)
#define ROVNICE_HARDWARE_EXTENDED 1
#else
#include "textio/number/soft_extended.h"
#endif

namespace rovnice {

// What this build's Extended is, for the tests and the benchmark to name.
inline constexpr const char* kExtendedTypeName =
#ifdef ROVNICE_HARDWARE_EXTENDED
    "x87 long double";
#else
    "SoftExtended";
#endif

// Makes the processor round the hardware type's results to its full 64-bit significand, as the
// rules need.  Linux and MinGW start the x87 unit that way, but some systems (FreeBSD on i386, for
// one) start it at 53 bits, where results would change without a sign.  Does nothing where the
// build uses SoftExtended.
void UseFullExtendedPrecision();

#ifdef ROVNICE_HARDWARE_EXTENDED

using Extended = long double;

inline constexpr std::int32_t kExtendedBias = 16383;

// significand × 2^(exponent_field − 16383 − 63) for a normal value, exactly.
constexpr Extended MakeExtended(std::int32_t exponent_field, std::uint64_t significand) {
  Extended value = static_cast<Extended>(significand);  // exact: 64 bits fit
  for (std::int32_t scale = exponent_field - kExtendedBias - 63; scale != 0;) {
    const std::int32_t step = scale > 0 ? (scale > 60 ? 60 : scale) : (scale < -60 ? -60 : scale);
    const Extended factor = static_cast<Extended>(std::uint64_t{1} << (step > 0 ? step : -step));
    value = step > 0 ? value * factor : value / factor;  // powers of two: exact
    scale -= step;
  }
  return value;
}
inline constexpr Extended kExtendedInfinity = HUGE_VALL;

inline Extended Abs(Extended x) {
  return std::fabs(x);
}
inline bool IsInf(Extended x) {
  return std::isinf(x);
}
inline bool IsNaN(Extended x) {
  return std::isnan(x);
}
inline int BinaryExponent(Extended x) {
  return std::ilogb(x);
}
// Rounded to a double here and nowhere else.  Where doubles are computed on the x87 unit too
// (i386: FLT_EVAL_METHOD is 2), a conversion left in a register could keep the extended bits; a
// store to memory is the one step every optimiser must round.
inline double ToDouble(Extended x) {
  volatile double stored = static_cast<double>(x);
  return stored;
}
// Below 2^63, adding 2^63 leaves a spacing of 1, so the addition itself rounds to an integer.
inline std::uint64_t RoundToInteger(Extended x) {
  constexpr Extended kTwoTo63 = 0x1p63L;
  return static_cast<std::uint64_t>((x + kTwoTo63) - kTwoTo63);
}

#else

using Extended = SoftExtended;

constexpr Extended MakeExtended(std::int32_t exponent_field, std::uint64_t significand) {
  return SoftExtended::FromFields(false, exponent_field, significand);
}
inline constexpr Extended kExtendedInfinity = SoftExtended::Infinity();

#endif

// What every extended type offers: the operations the rest of the program may use, and no more.
// Both types are held to it (here the one a build uses, in the tests the software one on every
// build), and every build also compiles the program's code with the software type, so that code
// written for one type and not the other fails to compile wherever it is built.  Defined after
// the hardware type's functions, which only ordinary lookup finds for long double.
template <typename T>
concept ExtendedArithmetic = requires(T a, T b, double d) {
  T(1);
  T(d);
  { -a } -> std::same_as<T>;
  { a + b } -> std::same_as<T>;
  { a - b } -> std::same_as<T>;
  { a* b } -> std::same_as<T>;
  { a / b } -> std::same_as<T>;
  { a == b } -> std::same_as<bool>;
  { a != b } -> std::same_as<bool>;
  { a < b } -> std::same_as<bool>;
  { a <= b } -> std::same_as<bool>;
  { a > b } -> std::same_as<bool>;
  { a >= b } -> std::same_as<bool>;
  { Abs(a) } -> std::same_as<T>;
  { IsInf(a) } -> std::same_as<bool>;
  { IsNaN(a) } -> std::same_as<bool>;
  { BinaryExponent(a) } -> std::same_as<int>;
  { ToDouble(a) } -> std::same_as<double>;
  { RoundToInteger(a) } -> std::same_as<std::uint64_t>;
};

static_assert(ExtendedArithmetic<Extended>);

}  // namespace rovnice
