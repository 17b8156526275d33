/*
 * Pins the exact bytes of a formatted failure report, the module name taken from an executable's
 * path, and how a fixed-capacity text truncates. The report tests share a failure with a constant
 * kind and address, so only the message or module name varies. No state passes between tests.
 */
#include "dialogue/failure_report.h"

#include <gtest/gtest.h>

#include <string>

namespace rovnice {
namespace {

// A failure with any message, to try the report's rules beyond the program's own messages.
Failure TestFailure(std::string_view message) {
  // 0x1A2B shows up in the reports as 00001A2B, zero-padded to eight digits.
  return {"ETest", FailureMessage(message), 0, 0x1A2B};
}

TEST(FailureReport, AddsAFinalPointOnlyWhereTheMessageLacksOne) {
  // An empty message gets no point, and one inside the text, as in a.b, does not count as final.
  const struct {
    const char* message;
    const char* second_line;
  } kCases[] = {
      {"Invalid numeric input", "Invalid numeric input.\r\n"},
      {"Ends with a point.", "Ends with a point.\r\n"},
      {"", "\r\n"},
      {"a.b", "a.b.\r\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(
        FormatFailureReport(TestFailure(c.message), "rovnice").View(),
        std::string("Exception ETest in module rovnice at 00001A2B.\r\n") + c.second_line + "\r\n")
        << c.message;
  }
}

// 255 bytes: the longest file name a system gives (NAME_MAX on Linux, MAX_PATH's last part on
// Windows).
constexpr std::size_t kCut = 255;

TEST(FailureReport, OverlongModuleNameIsCutAndTheMessageKept) {
  const std::string module(1000, 'm');
  EXPECT_EQ(
      FormatFailureReport(TestFailure("Oops"), module).View(),
      "Exception ETest in module " + std::string(kCut, 'm') + " at 00001A2B.\r\nOops.\r\n\r\n");
}

#ifndef _WIN32
TEST(FailureReport, ModuleNameIsTheFileNameCutToTheLongestThereIs) {
  EXPECT_EQ(ExecutableName("/usr/local/bin/rovnice").View(), "rovnice");
  EXPECT_EQ(ExecutableName("rovnice").View(), "rovnice");
#ifdef __wasi__
  EXPECT_EQ(ExecutableName(nullptr).View(), "rovnice.wasm");
#else
  EXPECT_EQ(ExecutableName(nullptr).View(), "rovnice");
#endif
  // At 256 bytes the name loses its last; substr(1) leaves exactly 255, which pass whole.
  const std::string name(kCut + 1, 'n');
  EXPECT_EQ(ExecutableName(("/tmp/" + name).c_str()).View(), name.substr(0, kCut));
  EXPECT_EQ(ExecutableName(("/tmp/" + name.substr(1)).c_str()).View(), name.substr(1));
}
#endif

TEST(FixedText, AppendingPastTheCapacityKeepsWhatFits) {
  FixedText<8> text("abcde");
  // Three bytes are free, so only fgh fits; the later appends change nothing.
  text.Append("fghij");
  EXPECT_EQ(text.View(), "abcdefgh");
  text.Append('k');
  text.AppendInteger(-12);
  EXPECT_EQ(text.View(), "abcdefgh");
}

}  // namespace
}  // namespace rovnice
