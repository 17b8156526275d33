// The software extended type against the processor's 80-bit long double on operands the fuzzer
// chooses: one byte picks the operation, then 10 bytes for each extended operand (sign and
// exponent, then significand) and 8 for a double.  Any difference in the result bits or in the
// overflow and invalid conditions aborts.  Built once with each wide arithmetic.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/hardware_reference.h"

namespace {

rovnice::SoftExtended Operand(const std::uint8_t* bytes) {
  std::uint16_t sign_exponent = 0;
  std::uint64_t significand = 0;
  for (int i = 0; i < 2; ++i)
    sign_exponent = static_cast<std::uint16_t>(sign_exponent << 8 | bytes[i]);
  for (int i = 2; i < 10; ++i) significand = significand << 8 | bytes[i];
  return rovnice::testing::CanonicalExtended((sign_exponent & 0x8000) != 0, sign_exponent,
                                             significand);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rovnice::testing;
  if (size < 1 + 10 + 10 + 8) return 0;
  const auto operation = static_cast<Operation>(data[0] % kOperationCount);
  const rovnice::SoftExtended a = Operand(data + 1);
  const rovnice::SoftExtended b = Operand(data + 11);
  double d;
  std::memcpy(&d, data + 21, sizeof d);
  const Comparison comparison = CompareOperation(operation, a, b, d);
  if (!comparison.agree) {
    std::fprintf(stderr, "%s\n", DescribeMismatch(operation, a, b, d, comparison).c_str());
    std::abort();
  }
  return 0;
}
