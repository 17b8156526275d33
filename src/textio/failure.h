// The failure kinds.  A failure travels as a C++ exception from where it is raised to the top
// level, which reports its kind, message and the code address of the raise site.
#pragma once

#include <cstdint>
#include <string_view>

namespace rovnice {

// Pending stream results that are not system error codes.
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kCannotOpenOutput = 105;

class Exception {
 public:
  std::string_view Kind() const { return kind_; }
  std::string_view Message() const { return {message_, message_size_}; }
  // Where the failure was raised, as an offset from the start of the executable's image.
  std::uintptr_t Address() const { return address_; }

 protected:
  Exception(std::string_view kind, std::string_view message, std::uintptr_t address);

 private:
  std::string_view kind_;
  char message_[40];
  std::size_t message_size_;
  std::uintptr_t address_;
};

class EInOutError : public Exception {
 public:
  EInOutError(int code, std::uintptr_t address);
  int Code() const { return code_; }

 private:
  int code_;
};

class EOverflow : public Exception {
 public:
  explicit EOverflow(std::uintptr_t address);
};

class EInvalidOp : public Exception {
 public:
  explicit EInvalidOp(std::uintptr_t address);
};

// The raise functions record their caller as the raise site.
[[noreturn]] void RaiseInOutError(int code);
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseInvalidOp();

}  // namespace rovnice
