// Solving a·x + b = 0 and writing the one result line.
#pragma once

#include "textio/console.h"

namespace rovnice {

// Writes "x = " and −b/a, or "Zadne reseni" when only a is zero, or "Nekonecne mnoho reseni" when
// both are.  Raises EOverflow for a quotient too large for a double and EInvalidOp for infinity
// over infinity, after "x = " has been written.
void SolveEquation(Console& console, double a, double b);

}  // namespace rovnice
