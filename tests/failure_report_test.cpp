#include "dialogue/failure_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/failure_capture.h"
#include "textio/number/real_store.h"

namespace rovnice {
namespace {

// A failure with any message, to try the report's rules beyond the program's own messages.
Failure TestFailure(std::string_view message) {
  return {"ETest", FailureMessage(message), 0, 0x1A2B, {}};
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

// Each raise site is named by the place of its call, an inline function that raises for its caller
// by its caller's: two sites on different lines never look alike, whatever an optimiser merges.
TEST(RaiseSite, IsThePlaceOfTheCall) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  const unsigned line = __LINE__;
  const auto overflow = testing::CatchFailure([] { RaiseOverflow(); });
  const auto input = testing::CatchFailure([] { RaiseInOutError(kInvalidNumericInput); });
  const auto store = testing::CatchFailure([] { StoreToDouble(MakeExtended(0x7FFE, 1ULL << 63)); });
  const struct {
    const char* what;
    const std::optional<Failure>& failure;
    unsigned line;
  } kSites[] = {{"RaiseOverflow", overflow, line + 1},
                {"RaiseInOutError", input, line + 2},
                {"StoreToDouble", store, line + 3}};
  for (const auto& site : kSites) {
    ASSERT_TRUE(site.failure.has_value()) << site.what;
    EXPECT_EQ(site.failure->site.line, site.line) << site.what;
    EXPECT_TRUE(std::string_view(site.failure->site.file).ends_with("failure_report_test.cpp"))
        << site.what << ": " << site.failure->site.file;
  }
}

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
