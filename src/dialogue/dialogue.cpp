#include "dialogue/dialogue.h"

#include <cstdlib>

#include "dialogue/failure_report.h"
#include "solver/solve_equation.h"
#include "textio/failure.h"
#include "textio/number/extended.h"
#include "textio/number/real_store.h"

namespace rovnice {
namespace {

void Dialogue(Console& console) {
  WriteText(console, "Zadej a,b: ");
  EndWriteOperation(console);
  CheckPoint(console);

  // Each value is stored as soon as it is read, so an overflow is reported before more is read.
  const double a = StoreToDouble(ReadReal(console));
  const double b = StoreToDouble(ReadReal(console));
  SkipLine(console);
  CheckPoint(console);  // an invalid token shows here, after the whole line is read

  SolveEquation(console, a, b);

  SkipLine(console);  // wait for Enter
  CheckPoint(console);
  Flush(console);
  CheckPoint(console);  // output that could not be written is a failure, not a success
}

// What the top level's handler needs to report a failure and end the run.
struct TopLevel {
  Console& console;
  std::string_view module;
  EndRun end_run;
};

void ReportAndEnd(const Failure& failure, void* context) {
  const TopLevel& top = *static_cast<const TopLevel*>(context);
  Flush(top.console);  // a failed write here cannot be reported any more: the report comes first
  WriteError(top.console, FormatFailureReport(failure, top.module).View());
  top.end_run(1);
}

}  // namespace

void EndProcess(int exit_code) {
  // Standard output has been written out by now, and nothing else holds a buffer.
  std::_Exit(exit_code);
}

int RunProgram(Console& console, std::string_view module, EndRun end_run) {
  UseFullExtendedPrecision();
  TopLevel top{console, module, end_run};
  const InstalledHandler previous = InstallFailureHandler({ReportAndEnd, &top});
  Dialogue(console);
  InstallFailureHandler(previous);
  return 0;
}

}  // namespace rovnice
