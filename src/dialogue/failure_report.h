// The report that ends a run after a failure.
#pragma once

#include <string_view>

#include "textio/failure.h"
#include "textio/fixed_text.h"

namespace rovnice {

// Room for the longest module name a directory entry can have.
using FailureReport = FixedText<512>;

// "Exception <kind> in module <module> at <address>." CR LF, the message with a final "." added
// where it has none, CR LF, and an empty line.
FailureReport FormatFailureReport(const Exception& failure, std::string_view module);

}  // namespace rovnice
