#include "dialogue/failure_report.h"

namespace rovnice {

FailureReport FormatFailureReport(const Exception& failure, std::string_view module) {
  FailureReport report;
  report.Append("Exception ");
  report.Append(failure.Kind());
  report.Append(" in module ");
  report.Append(module.substr(0, kLongestModuleName));
  report.Append(" at ");
  report.AppendHex8(failure.Address());
  report.Append(".\r\n");
  const std::string_view message = failure.Message();
  report.Append(message);
  if (!message.empty() && !message.ends_with('.')) report.Append('.');
  report.Append("\r\n\r\n");
  return report;
}

}  // namespace rovnice
