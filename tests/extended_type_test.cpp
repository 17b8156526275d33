// Which extended type and wide arithmetic each platform gets, and that the hardware type is used
// at its full precision whatever precision the processor was left at.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "support/memory_port.h"
#include "support/run_cases.h"
#include "tables/hard_cases.h"
#include "textio/extended.h"
#include "textio/wide_arithmetic.h"

namespace rovnice::testing {
namespace {

// What each platform needs, from the compiler's own platform macros rather than from the decision
// under test.
struct Expected {
  const char* extended_type;
  const char* wide_arithmetic;
};

constexpr Expected ExpectedForThisPlatform() {
#if defined(ROVNICE_SOFT_EXTENDED)
  constexpr const char* kType = "SoftExtended";
#elif defined(__x86_64__) || defined(__i386__)
  constexpr const char* kType = "x87 long double";
#else  // a double on 32-bit ARM, double-double on ppc64el, 128-bit IEEE elsewhere
  constexpr const char* kType = "SoftExtended";
#endif
#if defined(ROVNICE_PORTABLE_WIDE_ARITHMETIC) || defined(__i386__) || defined(__arm__) || \
    defined(_MSC_VER)
  return {kType, "32-bit halves"};
#else
  return {kType, "unsigned __int128"};
#endif
}

TEST(ExtendedType, IsTheOneThisPlatformNeeds) {
  std::printf("extended type: %s; wide arithmetic: %s\n", kExtendedTypeName, wide::kWideArithmetic);
  EXPECT_EQ(std::string_view(kExtendedTypeName), ExpectedForThisPlatform().extended_type);
  EXPECT_EQ(std::string_view(wide::kWideArithmetic), ExpectedForThisPlatform().wide_arithmetic);
}

std::string RunOn(const std::string& input) {
  MemoryPort port;
  port.input = input;
  Console console;
  console.port = port.Port();
  RunProgram(console, "rovnice");
  return port.Output();
}

// Every solved run and every run whose line hangs on a rounding, compared with what it must write.
void ExpectEveryRunWritesItsLine() {
  for (const SolvedRun& c : kSolvedRuns) {
    EXPECT_EQ(RunOn(c.input), std::string("Zadej a,b: ") + c.line + "\r\n") << c.input;
  }
  for (const StoreSensitiveRun& c : kStoreSensitiveRuns) {
    EXPECT_EQ(RunOn(c.input), std::string("Zadej a,b: ") + c.line + "\r\n") << c.input;
  }
}

#ifdef ROVNICE_HARDWARE_EXTENDED
// The x87 control word's precision field, bits 8 and 9.
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::uint16_t kDoublePrecision = 0x0200;  // 53-bit significand

std::uint16_t ControlWord() {
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}
void SetControlWord(std::uint16_t control) {
  __asm__ volatile("fldcw %0" : : "m"(control));
}
#endif

TEST(ExtendedType, TheProgramSetsFullPrecisionAtStart) {
#ifndef ROVNICE_HARDWARE_EXTENDED
  GTEST_SKIP() << "the software type has no precision setting";
#else
  const std::uint16_t saved = ControlWord();
  // As some systems start a process: results rounded to 53 bits.
  SetControlWord(static_cast<std::uint16_t>((saved & ~kPrecisionMask) | kDoublePrecision));
  ExpectEveryRunWritesItsLine();
  EXPECT_EQ(ControlWord() & kPrecisionMask, kPrecisionMask);
  SetControlWord(saved);
#endif
}

TEST(ExtendedType, StoredDoublesAreRoundedWhereTheyAreStored) {
  ExpectEveryRunWritesItsLine();
}

}  // namespace
}  // namespace rovnice::testing
