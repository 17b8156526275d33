/*
 * Builds the failure report piece by piece in a fixed in-place buffer, which the top-level handler
 * then writes to standard error.
 */
#include "dialogue/failure_report.h"

#include <algorithm>

namespace rovnice {

FailureReport FormatFailureReport(const Failure& failure, std::string_view module) {
  FailureReport report;
  report.Append("Exception ");
  report.Append(failure.kind);
  report.Append(" in module ");
  report.Append(std::string_view(module.data(), std::min(module.size(), kLongestModuleName)));
  report.Append(" at ");
  report.AppendHex8(failure.address);
  report.Append(".\r\n");
  const std::string_view message = failure.message.View();
  report.Append(message);
  // "I/O error 5" gains a full stop; an empty message stays empty.
  if (!message.empty() && !message.ends_with('.')) report.Append('.');
  report.Append("\r\n\r\n");
  return report;
}

}  // namespace rovnice
