#include "textio/failure.h"

#include <algorithm>
#include <cstdlib>

#include "textio/port/system_port.h"

namespace rovnice {
namespace {

// The handler the top level installed: with the streams' state, the program's only global state.
InstalledHandler installed;

// Hands failure, raised at the site its raise function names, to the installed handler.
[[noreturn]] void Raise(Failure failure, const void* return_address, SourcePosition site) {
  failure.address = RaiseSiteAddress(return_address, site);
  failure.site = site;
  if (installed.handler != nullptr) installed.handler(failure, installed.context);
  std::abort();  // no handler, or one that returned: the run cannot go on
}

}  // namespace

InstalledHandler InstallFailureHandler(InstalledHandler handler) {
  const InstalledHandler previous = installed;
  installed = handler;
  return previous;
}

// The text of an I/O failure: a fixed text for the codes users meet most, else the code itself.
Failure InOutFailure(int code) {
  Failure failure{"EInOutError", FailureMessage(), code, 0, {}};
  if (code == kInvalidNumericInput) {
    failure.message.Append("Invalid numeric input");
  } else if (std::ranges::find(kSystemErrorCodes.access_denied, code) !=
             kSystemErrorCodes.access_denied.end()) {
    failure.message.Append("File access denied");
  } else {
    failure.message.Append("I/O error ");
    failure.message.AppendInteger(code);
  }
  return failure;
}

Failure OverflowFailure() {
  return {"EOverflow", FailureMessage("Floating point overflow"), 0, 0, {}};
}

Failure InvalidOpFailure() {
  return {"EInvalidOp", FailureMessage("Invalid floating point operation"), 0, 0, {}};
}

// Each takes its own return address: a raise function stays out of line so that it is its caller's.
ROVNICE_OUT_OF_LINE void RaiseInOutError(int code, SourcePosition site) {
  Raise(InOutFailure(code), ROVNICE_CALLER_ADDRESS(), site);
}

ROVNICE_OUT_OF_LINE void RaiseOverflow(SourcePosition site) {
  Raise(OverflowFailure(), ROVNICE_CALLER_ADDRESS(), site);
}

ROVNICE_OUT_OF_LINE void RaiseInvalidOp(SourcePosition site) {
  Raise(InvalidOpFailure(), ROVNICE_CALLER_ADDRESS(), site);
}

}  // namespace rovnice
