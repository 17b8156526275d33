// Storing an extended intermediate into a double.
#pragma once

#include <cmath>

#include "textio/failure.h"
#include "textio/number/extended.h"
#include "textio/port/system_port.h"

namespace rovnice {

// Rounds value to the nearest double.  A finite value too large for a double raises EOverflow;
// infinity stays infinity; a value below the double range becomes a denormal or zero.  Part of
// each caller, and passing its caller's source position on, so that the report names the store
// that overflowed.
ROVNICE_PART_OF_CALLER double StoreToDouble(Extended value,
                                            SourcePosition site = ROVNICE_CALL_SITE()) {
  const double stored = ToDouble(value);
  if (std::isinf(stored) && !IsInf(value)) RaiseOverflow(site);
  return stored;
}

}  // namespace rovnice
