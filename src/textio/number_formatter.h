// Writing a double as text in a field: fixed notation below 2^120, scientific notation above.
#pragma once

#include "textio/fixed_text.h"

namespace rovnice {

// The longest text: a sign, 37 integer digits, the point and up to 18 decimals.
using FormattedNumber = FixedText<64>;

// value right-aligned in a field of width characters (wider when the text needs it) with the
// given number of decimals (0 to 18).  The sign comes from the sign bit, so negative zero is
// written with "-".
FormattedNumber FormatReal(double value, int width, int decimals);

}  // namespace rovnice
