// The formatter on arbitrary doubles: it never crashes, writes one of the documented shapes, and a
// fixed-notation text reads back within half a unit of the second decimal (plus the 18-digit cut).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/output_shapes.h"
#include "textio/number_formatter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double value;
  if (size < sizeof value) return 0;
  std::memcpy(&value, data, sizeof value);
  const std::string text(rovnice::FormatReal(value, 6, 2).View());
  if (std::isnan(value)) {
    if (text != "   Nan") std::abort();
  } else if (std::isinf(value)) {
    if (text != (value > 0 ? "  +Inf" : "  -Inf")) std::abort();
  } else if (std::fabs(value) < std::ldexp(1.0, 120)) {
    if (!rovnice::testing::IsFixedField(text)) std::abort();
    if ((text.find('-') != std::string::npos) != std::signbit(value)) std::abort();
    if (!rovnice::testing::ReadsBackClose(text, value)) std::abort();
  } else {
    if (!rovnice::testing::IsScientificField(text)) std::abort();
    if ((text[0] == '-') != std::signbit(value)) std::abort();
  }
  return 0;
}
