#include "textio/failure.h"

#include <algorithm>

#include "textio/fixed_text.h"
#include "textio/system_port.h"

namespace rovnice {
namespace {

std::uintptr_t ImageOffset(const void* code) {
  return reinterpret_cast<std::uintptr_t>(code) - ImageStart();
}

}  // namespace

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

[[gnu::noinline]] void RaiseInOutError(int code) {
  throw EInOutError(code, ImageOffset(__builtin_return_address(0)));
}

[[gnu::noinline]] void RaiseOverflow() {
  throw EOverflow(ImageOffset(__builtin_return_address(0)));
}

[[gnu::noinline]] void RaiseInvalidOp() {
  throw EInvalidOp(ImageOffset(__builtin_return_address(0)));
}

}  // namespace rovnice
