// Storing an extended intermediate into a double.
#pragma once

#include <cmath>

#include "textio/extended.h"
#include "textio/failure.h"

namespace rovnice {

// Rounds value to the nearest double.  A finite value too large for a double raises EOverflow;
// infinity stays infinity; a value below the double range becomes a denormal or zero.  Inline,
// so that the report names the store that overflowed.
inline double StoreToDouble(Extended value) {
  const double stored = ToDouble(value);
  if (std::isinf(stored) && !IsInf(value)) RaiseOverflow();
  return stored;
}

}  // namespace rovnice
