// The processor's 80-bit long double as a reference for SoftExtended: one operation done both ways,
// results compared bit for bit and the overflow and invalid conditions compared with the
// processor's exception flags.  Only where long double is that format (x86-64 and i386).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "textio/number/extended.h"
#include "textio/number/soft_extended.h"

// The reference exists where long double is the x87 format, whichever type the build uses.
#ifdef ROVNICE_X87_LONG_DOUBLE
#define ROVNICE_HAS_HARDWARE_REFERENCE 1
#endif

namespace rovnice::testing {

enum class Operation { kMultiply, kDivide, kAdd, kSubtract, kToDouble, kFromDouble };
inline constexpr int kOperationCount = 6;

inline const char* OperationName(Operation operation) {
  constexpr const char* kNames[] = {"multiply", "divide",    "add",
                                    "subtract", "to double", "from double"};
  return kNames[static_cast<int>(operation)];
}

// Only encodings the processor itself produces: the integer bit is set exactly when the exponent
// field is not 0.
inline SoftExtended CanonicalExtended(bool negative, std::uint32_t exponent_field,
                                      std::uint64_t significand) {
  exponent_field &= 0x7FFF;
  significand = exponent_field == 0 ? significand & ~SoftExtended::kIntegerBit
                                    : significand | SoftExtended::kIntegerBit;
  return SoftExtended::FromFields(negative, static_cast<std::int32_t>(exponent_field), significand);
}

inline std::string Describe(SoftExtended x) {
  char text[64];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", x.Negative() ? '-' : '+',
                static_cast<unsigned>(x.ExponentField()),
                static_cast<unsigned long long>(x.Significand()));
  return text;
}

inline std::string Describe(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  char text[32];
  std::snprintf(text, sizeof text, "d%016llX", static_cast<unsigned long long>(bits));
  return text;
}

#ifdef ROVNICE_HAS_HARDWARE_REFERENCE

// The x87 layout in memory: significand in bytes 0..7, then sign and exponent in bytes 8..9.
inline long double ToHardware(SoftExtended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.Significand();
  const std::uint16_t sign_exponent =
      static_cast<std::uint16_t>((x.Negative() ? 0x8000 : 0) | x.ExponentField());
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline SoftExtended FromHardware(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  return SoftExtended::FromFields((sign_exponent & 0x8000) != 0, sign_exponent & 0x7FFF,
                                  significand);
}

struct Conditions {
  bool overflow;
  bool invalid;
};

// The conditions as the program reads them off a result: infinity from finite operands (other
// than a division by zero), and a not-a-number from operands that are numbers.
inline Conditions ConditionsOf(bool finite_operands, bool divides_by_zero,
                               bool operands_are_numbers, bool result_infinite, bool result_nan) {
  return {finite_operands && !divides_by_zero && result_infinite,
          operands_are_numbers && result_nan};
}

inline bool SameResult(SoftExtended soft, SoftExtended hardware) {
  if (soft.IsNaN() || hardware.IsNaN()) return soft.IsNaN() && hardware.IsNaN();
  return soft.Negative() == hardware.Negative() &&
         soft.ExponentField() == hardware.ExponentField() &&
         soft.Significand() == hardware.Significand();
}

inline bool SameResult(double soft, double hardware) {
  if (std::isnan(soft) || std::isnan(hardware)) return std::isnan(soft) && std::isnan(hardware);
  return std::memcmp(&soft, &hardware, sizeof soft) == 0;
}

// One operation done both ways.
struct Comparison {
  bool agree;
  SoftExtended soft, hardware;          // arithmetic and conversion from a double
  double soft_double, hardware_double;  // conversion to a double
  Conditions soft_conditions, hardware_conditions;
};

// Reads the two flags from the x87 status word and clears them for the next operation.  Every
// reference operation runs on the x87 unit; the C library's fenv calls would cost a processor
// probe each on some systems (MinGW's), which made the sweep thirty times slower there.
inline Conditions HardwareConditions() {
  constexpr unsigned short kInvalid = 0x01;
  constexpr unsigned short kOverflow = 0x08;
  unsigned short status;
  __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
  if ((status & (kInvalid | kOverflow)) != 0) __asm__ volatile("fnclex" : : : "memory");
  return {(status & kOverflow) != 0, (status & kInvalid) != 0};
}

// Operands a and b serve the arithmetic and the conversion to double (a); d serves the conversion
// from double.
inline Comparison CompareOperation(Operation operation, SoftExtended a, SoftExtended b, double d) {
  volatile long double x = ToHardware(a);
  volatile long double y = ToHardware(b);
  volatile double input_double = d;
  Comparison c{};
  bool same = false;
  HardwareConditions();  // clears what earlier work left, such as a test of a signalling NaN
  if (operation == Operation::kToDouble) {
    c.hardware_double = static_cast<double>(x);
    c.hardware_conditions = HardwareConditions();
    c.soft_double = a.ToDouble();
    same = SameResult(c.soft_double, c.hardware_double);
    c.soft_conditions = ConditionsOf(!a.IsNaN() && !a.IsInf(), false, !a.IsNaN(),
                                     std::isinf(c.soft_double), std::isnan(c.soft_double));
  } else if (operation == Operation::kFromDouble) {
    const long double hardware = input_double;
    c.hardware_conditions = HardwareConditions();
    c.hardware = FromHardware(hardware);
    c.soft = SoftExtended(d);
    same = SameResult(c.soft, c.hardware);
  } else {
    volatile long double hardware;
    switch (operation) {
      case Operation::kMultiply:
        hardware = x * y;
        c.hardware_conditions = HardwareConditions();
        c.soft = a * b;
        break;
      case Operation::kDivide:
        hardware = x / y;
        c.hardware_conditions = HardwareConditions();
        c.soft = a / b;
        break;
      case Operation::kAdd:
        hardware = x + y;
        c.hardware_conditions = HardwareConditions();
        c.soft = a + b;
        break;
      default:
        hardware = x - y;
        c.hardware_conditions = HardwareConditions();
        c.soft = a - b;
        break;
    }
    c.hardware = FromHardware(hardware);
    same = SameResult(c.soft, c.hardware);
    const bool finite = !a.IsNaN() && !a.IsInf() && !b.IsNaN() && !b.IsInf();
    c.soft_conditions = ConditionsOf(finite, operation == Operation::kDivide && b.IsZero(),
                                     !a.IsNaN() && !b.IsNaN(), c.soft.IsInf(), c.soft.IsNaN());
  }
  // A not-a-number operand may be signalling, which the processor flags as invalid; the program
  // never meets one, so only the result is compared then.
  const bool nan_operand = operation == Operation::kFromDouble
                               ? std::isnan(d)
                               : a.IsNaN() || (operation != Operation::kToDouble && b.IsNaN());
  c.agree = same && (nan_operand || (c.soft_conditions.overflow == c.hardware_conditions.overflow &&
                                     c.soft_conditions.invalid == c.hardware_conditions.invalid));
  return c;
}

inline std::string DescribeConditions(Conditions conditions) {
  return std::string(conditions.overflow ? " overflow" : "") +
         (conditions.invalid ? " invalid" : "");
}

// What differed, for a failure message.
inline std::string DescribeMismatch(Operation operation, SoftExtended a, SoftExtended b, double d,
                                    const Comparison& c) {
  const bool to_double = operation == Operation::kToDouble;
  std::string text = OperationName(operation);
  text += " of " + (operation == Operation::kFromDouble ? Describe(d) : Describe(a));
  if (operation < Operation::kToDouble) text += " and " + Describe(b);
  text += ": " + (to_double ? Describe(c.soft_double) : Describe(c.soft)) +
          DescribeConditions(c.soft_conditions) + " against " +
          (to_double ? Describe(c.hardware_double) : Describe(c.hardware)) +
          DescribeConditions(c.hardware_conditions);
  return text;
}

#endif

}  // namespace rovnice::testing
