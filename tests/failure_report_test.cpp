#include "dialogue/failure_report.h"

#include <gtest/gtest.h>

#include <string>

namespace rovnice {
namespace {

// A failure with any message, to try the report's rules beyond the program's own messages.
class TestFailure : public Exception {
 public:
  explicit TestFailure(std::string_view message) : Exception("ETest", message, 0x1A2B) {}
};

TEST(FailureReport, AddsAFinalPointOnlyWhereTheMessageLacksOne) {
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

TEST(FailureReport, OverlongModuleNameIsCutAndTheMessageKept) {
  const std::string module(1000, 'm');
  EXPECT_EQ(FormatFailureReport(TestFailure("Oops"), module).View(),
            "Exception ETest in module " + std::string(kLongestModuleName, 'm') +
                " at 00001A2B.\r\nOops.\r\n\r\n");
}

TEST(FixedText, AppendingPastTheCapacityKeepsWhatFits) {
  FixedText<8> text("abcde");
  text.Append("fghij");
  EXPECT_EQ(text.View(), "abcdefgh");
  text.Append('k');
  text.AppendInteger(-12);
  EXPECT_EQ(text.View(), "abcdefgh");
}

}  // namespace
}  // namespace rovnice
