#include "textio/failure.h"

#include <algorithm>

#include "textio/fixed_text.h"
#include "textio/system_port.h"

namespace rovnice {
Exception::Exception(std::string_view kind, std::string_view message, std::uintptr_t address)
    : kind_(kind), message_size_(std::min(message.size(), sizeof message_)), address_(address) {
  std::copy_n(message.data(), message_size_, message_);
}

namespace {

// The text of an I/O failure: a fixed text for the codes users meet most, else the code itself.
FixedText<40> InOutMessage(int code) {
  if (code == kInvalidNumericInput) return FixedText<40>("Invalid numeric input");
  if (code == kSystemErrorCodes.access_denied || code == kSystemErrorCodes.not_permitted)
    return FixedText<40>("File access denied");
  FixedText<40> text("I/O error ");
  text.AppendInteger(code);
  return text;
}

}  // namespace

EInOutError::EInOutError(int code, std::uintptr_t address)
    : Exception("EInOutError", InOutMessage(code).View(), address), code_(code) {}

EOverflow::EOverflow(std::uintptr_t address)
    : Exception("EOverflow", "Floating point overflow", address) {}

EInvalidOp::EInvalidOp(std::uintptr_t address)
    : Exception("EInvalidOp", "Invalid floating point operation", address) {}

ROVNICE_OUT_OF_LINE void RaiseInOutError(int code) {
  throw EInOutError(code, ImageOffset(ROVNICE_CALLER_ADDRESS()));
}

ROVNICE_OUT_OF_LINE void RaiseOverflow() {
  throw EOverflow(ImageOffset(ROVNICE_CALLER_ADDRESS()));
}

ROVNICE_OUT_OF_LINE void RaiseInvalidOp() {
  throw EInvalidOp(ImageOffset(ROVNICE_CALLER_ADDRESS()));
}

}  // namespace rovnice
