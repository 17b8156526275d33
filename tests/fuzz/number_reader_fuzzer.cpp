// The number reader on arbitrary bytes: it never crashes, accepts exactly the tokens of the
// grammar, and gives a value whose sign is that of a leading "-".  Built once with each extended
// type, so it uses only what both offer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/output_shapes.h"
#include "textio/number_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string token(reinterpret_cast<const char*>(data), size);
  const rovnice::ScannedNumber number = rovnice::ScanNumber(token);
  if (number.valid != rovnice::testing::MatchesNumberGrammar(token)) std::abort();
  if (!number.valid) return 0;
  const rovnice::NumberValue value = rovnice::ValueOf(number);
  if (rovnice::IsNaN(value.value)) std::abort();
  if (std::signbit(rovnice::ToDouble(value.value)) != (token.front() == '-')) std::abort();
  return 0;
}
