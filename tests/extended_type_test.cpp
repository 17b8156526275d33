// Which extended type and wide arithmetic each platform gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "textio/number/extended.h"
#include "textio/number/soft_extended.h"
#include "textio/number/wide_arithmetic.h"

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
#else  // a double on 32-bit ARM and MIPS, double-double on ppc64el, 128-bit IEEE elsewhere
  constexpr const char* kType = "SoftExtended";
#endif
#if defined(ROVNICE_PORTABLE_WIDE_ARITHMETIC) || defined(__i386__) || defined(__arm__) || \
    (defined(__mips__) && !defined(__mips64)) || defined(_MSC_VER)
  return {kType, "32-bit halves"};
#else
  return {kType, "unsigned __int128"};
#endif
}

// Whichever type this build uses (extended.h asserts that one), the software type offers every
// operation too.
static_assert(ExtendedArithmetic<SoftExtended>);

TEST(ExtendedType, IsTheOneThisPlatformNeeds) {
  std::printf("extended type: %s; wide arithmetic: %s\n", kExtendedTypeName, wide::kWideArithmetic);
  EXPECT_EQ(std::string_view(kExtendedTypeName), ExpectedForThisPlatform().extended_type);
  EXPECT_EQ(std::string_view(wide::kWideArithmetic), ExpectedForThisPlatform().wide_arithmetic);
}

}  // namespace
}  // namespace rovnice::testing
