// The report that ends a run after a failure.
#pragma once

#include <string_view>

#include "textio/failure.h"
#include "textio/fixed_text.h"
#include "textio/port/system_port.h"

namespace rovnice {

// A file name has at most this many bytes; a longer module name (argv[0] is the caller's choice)
// is cut to it, so the report always ends with its message and line ends.
inline constexpr std::size_t kLongestModuleName = kLongestFileName;

using FailureReport = FixedText<512>;

// "Exception <kind> in module <module> at <address>." CR LF, the message with a final "." added
// where it has none, CR LF, and an empty line.
FailureReport FormatFailureReport(const Failure& failure, std::string_view module);

}  // namespace rovnice
