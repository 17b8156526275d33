// The built executable on a pseudo-terminal, as a person at a console sees it: each step shown as
// it happens, and a terminal that goes away.
#include "support/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace rovnice::testing {
namespace {

// Each test plays the person at the console: it reads up to a known text, types a reply and checks
// the exit code. WaitingForInput comes before ReadPending, so an empty result means the program
// has stopped to read, not that it is slow to write.
TEST(Terminal, ShowsEachStepAsItHappens) {
  TerminalSession terminal;
  EXPECT_EQ(terminal.ReadUntil("Zadej a,b: "), "Zadej a,b: ");
  ASSERT_TRUE(terminal.WaitingForInput());  // for the numbers
  terminal.Type("3 4\n");
  // The root of 3x + 4 = 0 is -4/3, shown as -1.33 in a field six wide, hence two spaces after the
  // equals sign.
  EXPECT_EQ(terminal.ReadUntil("\r\n"), "x =  -1.33\r\n");
  ASSERT_TRUE(terminal.WaitingForInput());  // for Enter
  EXPECT_EQ(terminal.ReadPending(), "");
  terminal.Type("\n");
  EXPECT_EQ(WaitForExit(terminal.pid()), 0);
}

TEST(Terminal, ReadsNumbersOverSeveralLines) {
  TerminalSession terminal;
  terminal.ReadUntil("Zadej a,b: ");
  ASSERT_TRUE(terminal.WaitingForInput());
  // The blank line is skipped and 0 becomes a, so b is still wanted.
  terminal.Type("\n0\n");
  ASSERT_TRUE(terminal.WaitingForInput());  // for the second number
  EXPECT_EQ(terminal.ReadPending(), "");
  // With a = 0 and b = 5 no x fits; the words after the 5 do not spoil the number.
  terminal.Type("5 and more\n");
  EXPECT_EQ(terminal.ReadUntil("\r\n"), "Zadne reseni\r\n");
  terminal.Type("\n");
  EXPECT_EQ(WaitForExit(terminal.pid()), 0);
}

TEST(Terminal, ShowsTheResultPrefixBeforeTheReport) {
  TerminalSession terminal;
  terminal.ReadUntil("Zadej a,b: ");
  // The quotient is about -1e310, beyond the largest double of about 1.8e308.
  terminal.Type("1e-310 1\n");
  const std::string text = terminal.ReadUntil("\r\n\r\n");
  // The prefix test runs first, since substr(4) throws on a text shorter than four characters.
  EXPECT_TRUE(text.starts_with("x = ") && IsReport(std::string_view(text).substr(4), "EOverflow",
                                                   "Floating point overflow", kModuleName))
      << text;
  EXPECT_EQ(WaitForExit(terminal.pid()), 1);
}

TEST(Terminal, InvalidInputWaitsForTheSecondNumber) {
  TerminalSession terminal;
  terminal.ReadUntil("Zadej a,b: ");
  ASSERT_TRUE(terminal.WaitingForInput());
  // A comma does not separate numbers, so this is one malformed token.
  terminal.Type("3,4\n");
  ASSERT_TRUE(terminal.WaitingForInput());  // for the second number, the report not yet written
  EXPECT_EQ(terminal.ReadPending(), "");
  terminal.Type("5\n");
  const std::string text = terminal.ReadUntil("\r\n\r\n");
  EXPECT_TRUE(IsReport(text, "EInOutError", "Invalid numeric input", kModuleName)) << text;
  EXPECT_EQ(WaitForExit(terminal.pid()), 1);
}

TEST(Terminal, EndOfInputEndsTheWait) {
  TerminalSession terminal;
  terminal.ReadUntil("Zadej a,b: ");
  terminal.Type("2 -5\n");
  terminal.ReadUntil("\r\n");
  // At the start of a line Ctrl+D signals end of input, which serves here instead of Enter.
  terminal.Type("\x04");  // Ctrl+D
  EXPECT_EQ(WaitForExit(terminal.pid()), 0);
}

TEST(Terminal, GoesAwayAfterThePrompt) {
#if ROVNICE_TARGET_WASI
  GTEST_SKIP() << "under node the hang-up ends the runtime with SIGHUP before the program sees a "
                  "failed write";
#endif
  int error_pipe[2];
  OpenPipe(error_pipe);
  TerminalSession terminal(error_pipe[1]);
  // ReadAll sees the end of the pipe only once every write end is closed, this copy included.
  close(error_pipe[1]);
  EXPECT_EQ(terminal.ReadUntil("Zadej a,b: "), "Zadej a,b: ");
  terminal.HangUp();  // input ends and writes fail with EIO
  Outcome outcome;
  outcome.error = ReadAll(error_pipe[0]);
  outcome.exit_code = WaitForExit(terminal.pid());
  close(error_pipe[0]);
  ExpectReport(outcome, "EInOutError", "I/O error 5");
}

}  // namespace
}  // namespace rovnice::testing
