// The failure kinds, and the one path a failure takes: from its raise site straight to the handler
// the top level installed, which reports it and ends the run.  Nothing between the two runs again,
// so nothing is unwound: the program is built without C++ exceptions.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/fixed_text.h"
#include "textio/port/system_port.h"

namespace rovnice {

// Pending stream results that are not system error codes.
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kCannotOpenOutput = 105;

using FailureMessage = FixedText<40>;

struct Failure {
  std::string_view kind;  // EInOutError, EOverflow or EInvalidOp
  FailureMessage message;
  int code;                // the stream result of an EInOutError, else 0
  std::uintptr_t address;  // the raise site, as the platform names it (system_port.h)
  // The raise site as the sources name it.  Kept for the handler even where the address alone
  // names the site, so that each raise site's call keeps arguments of its own: an optimiser that
  // finds a parameter unused drops it, and may then merge two calls that differ in nothing else
  // into one (GCC does, with link-time optimisation), which would give two sites one address.
  SourcePosition site;
};

// What ends the run after a failure.  It must not return: the program's reports and ends the
// process; a test's may take control back to where the test began.
using FailureHandler = void (*)(const Failure& failure, void* context);
struct InstalledHandler {
  FailureHandler handler = nullptr;
  void* context = nullptr;
};

// Installs a handler and returns the one it replaces.
InstalledHandler InstallFailureHandler(InstalledHandler handler);

// The failures, built as their kinds' rules say, with no raise site yet.
Failure InOutFailure(int code);
Failure OverflowFailure();
Failure InvalidOpFailure();

// Each hands its failure, with its caller as the raise site, to the installed handler.  Without
// one, or should the handler return, the process aborts.  The source position is the caller's, for
// a platform whose code has no address to name the site by; an inline function that raises for its
// caller passes its own caller's on.
[[noreturn]] void RaiseInOutError(int code, SourcePosition site = ROVNICE_CALL_SITE());
[[noreturn]] void RaiseOverflow(SourcePosition site = ROVNICE_CALL_SITE());
[[noreturn]] void RaiseInvalidOp(SourcePosition site = ROVNICE_CALL_SITE());

}  // namespace rovnice
