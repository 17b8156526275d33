// The program's one run: prompt, read a and b, solve, wait for Enter.
#pragma once

#include <string_view>

#include "textio/console.h"

namespace rovnice {

// Runs the dialogue on console and returns the exit code: 0 after a normal run, 1 after a
// failure, which is reported on standard error naming module as the executable.
int RunProgram(Console& console, std::string_view module);

}  // namespace rovnice
