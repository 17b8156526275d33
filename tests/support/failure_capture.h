// Failures in-process.  The program has no way back from a failure: its handler ends the process.
// A test installs a handler of its own instead, which records the failure and jumps back (longjmp)
// to where the test began, past the frames of the code under test: none of them holds anything
// that needs cleaning up, as the program's code has no object with a destructor.
//
// WASI has no setjmp without the exception-handling extension, which its C library here lacks:
// there a failure cannot come back, and the tests that need one skip, saying so; the end-to-end
// tests cover those failures on every platform.
#pragma once

#include <optional>
#include <string_view>

#include "dialogue/dialogue.h"
#include "textio/failure.h"

#if !defined(__wasi__)
#include <csetjmp>
#define ROVNICE_FAILURES_COME_BACK 1
#endif

namespace rovnice::testing {

// Why a test skips where failures cannot come back.
inline constexpr const char* kFailuresEndTheProcess =
    "a failure ends the process here: WASI has no setjmp to come back to the test with";

// Skips the test where a failure cannot come back to it.
#ifdef ROVNICE_FAILURES_COME_BACK
#define ROVNICE_NEEDS_FAILURES_TO_COME_BACK() static_cast<void>(0)
#else
#define ROVNICE_NEEDS_FAILURES_TO_COME_BACK() \
  GTEST_SKIP() << ::rovnice::testing::kFailuresEndTheProcess
#endif

#ifdef ROVNICE_FAILURES_COME_BACK

namespace failure_capture_detail {
inline std::jmp_buf* back = nullptr;
inline Failure caught{};
inline int exit_code = 0;

[[noreturn]] inline void JumpBack() {
  std::longjmp(*back, 1);
}
inline void Record(const Failure& failure, void*) {
  caught = failure;
  JumpBack();
}
inline void RecordExit(int code) {
  exit_code = code;
  JumpBack();
}

// Runs code with handler installed and a way back to here; true when code returned, false when it
// was jumped out of.  The handler, and whatever the code installed, is taken away again either way.
template <typename Code>
bool ReturnsWithoutJumping(InstalledHandler handler, Code code) {
  std::jmp_buf here;
  std::jmp_buf* const outer = back;
  back = &here;
  const InstalledHandler previous = InstallFailureHandler(handler);
  // Only what was set before setjmp is read after a jump back: no local's later value survives one.
  const auto restore = [&] {
    InstallFailureHandler(previous);
    back = outer;
  };
  if (setjmp(here) != 0) {
    restore();
    return false;
  }
  code();
  restore();
  return true;
}
}  // namespace failure_capture_detail

// Runs code; returns the failure it raised, or nothing when it returned.  code should hold no
// object with a destructor of its own beyond the call it makes.
template <typename Code>
std::optional<Failure> CatchFailure(Code code) {
  namespace detail = failure_capture_detail;
  if (detail::ReturnsWithoutJumping({detail::Record, nullptr}, code)) return std::nullopt;
  return detail::caught;
}

// Runs the whole program in-process: its own top level reports a failure as always, and the end
// of its run comes back here with the exit code.
inline int RunInProcess(Console& console, std::string_view module) {
  namespace detail = failure_capture_detail;
  int exit_code = 0;
  const auto run = [&] { exit_code = RunProgram(console, module, detail::RecordExit); };
  return detail::ReturnsWithoutJumping({}, run) ? exit_code : detail::exit_code;
}

#else

template <typename Code>
std::optional<Failure> CatchFailure(Code code) {
  code();
  return std::nullopt;
}

inline int RunInProcess(Console& console, std::string_view module) {
  return RunProgram(console, module);
}

#endif

}  // namespace rovnice::testing
