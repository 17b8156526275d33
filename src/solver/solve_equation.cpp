#include "solver/solve_equation.h"

#include <cmath>

#include "textio/failure.h"
#include "textio/number/extended.h"
#include "textio/number/real_store.h"
#include "textio/number_formatter.h"

namespace rovnice {
namespace {

constexpr int kFieldWidth = 6;
constexpr int kDecimals = 2;

// One write operation: the text, ended and checked.
void WriteChecked(Console& console, std::string_view text, bool line_end) {
  WriteText(console, text);
  if (line_end) WriteLineEnd(console);
  EndWriteOperation(console);
  CheckPoint(console);
}

// (−b)/a formed in extended precision, then stored to a double; a is not zero.
double Solution(double a, double b) {
  const Extended quotient = -Extended(b) / Extended(a);
  if (IsNaN(quotient)) RaiseInvalidOp();
  return StoreToDouble(quotient);
}

}  // namespace

void SolveEquation(Console& console, double a, double b) {
  if (a == 0) {
    WriteChecked(console, b == 0 ? "Nekonecne mnoho reseni" : "Zadne reseni", true);
    return;
  }
  WriteChecked(console, "x = ", false);
  const double x = Solution(a, b);
  WriteChecked(console, FormatReal(x, kFieldWidth, kDecimals).View(), true);
}

}  // namespace rovnice
