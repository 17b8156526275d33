#include "dialogue/dialogue.h"

#include "dialogue/failure_report.h"
#include "solver/solve_equation.h"
#include "textio/extended.h"
#include "textio/failure.h"
#include "textio/real_store.h"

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

}  // namespace

int RunProgram(Console& console, std::string_view module) {
  UseFullExtendedPrecision();
  try {
    Dialogue(console);
    return 0;
  } catch (const Exception& failure) {
    Flush(console);
    WriteError(console, FormatFailureReport(failure, module).View());
    return 1;
  }
}

}  // namespace rovnice
