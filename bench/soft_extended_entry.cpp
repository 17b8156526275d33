// Compiled with the software extended type forced and the program's namespace renamed, so that it
// links beside the ordinary build.
#include "soft_extended_entry.h"

#include <algorithm>

#include "textio/number_formatter.h"
#include "textio/number_reader.h"
#include "textio/real_store.h"

namespace bench {

double ReadNumberSoft(const char* token) {
  return rovnice::StoreToDouble(rovnice::ValueOf(rovnice::ScanNumber(token)).value);
}

std::size_t FormatRealSoft(double value, char* text) {
  const rovnice::FormattedNumber field = rovnice::FormatReal(value, 6, 2);
  std::copy(field.View().begin(), field.View().end(), text);
  return field.View().size();
}

}  // namespace bench
