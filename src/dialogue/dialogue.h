// The program's one run: prompt, read a and b, solve, wait for Enter.
#pragma once

#include <string_view>

#include "textio/console.h"

namespace rovnice {

// Ends the run with an exit code; must not return.  The program's ends the process.
using EndRun = void (*)(int exit_code);
[[noreturn]] void EndProcess(int exit_code);

// Runs the dialogue on console and returns 0 after a normal run.  A failure goes straight to this
// top level's handler, which writes out standard output, reports the failure on standard error,
// naming module as the executable, and ends the run with end_run(1).
int RunProgram(Console& console, std::string_view module, EndRun end_run = EndProcess);

}  // namespace rovnice
