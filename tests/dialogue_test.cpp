#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/memory_port.h"

namespace rovnice {
namespace {

using testing::MemoryPort;

struct Outcome {
  int exit_code;
  std::string output;
  std::string error;
};

Outcome RunWith(MemoryPort& port) {
  Console console;
  console.port = port.Port();
  const int exit_code = RunProgram(console, "rovnice");
  return {exit_code, port.Output(), port.error};
}

Outcome RunOn(std::string input) {
  MemoryPort port;
  port.input = std::move(input);
  return RunWith(port);
}

std::string Report(const std::string& kind, const std::string& message) {
  return "Exception " + kind + " in module rovnice at [0-9A-F]{8}\\.\r\n" + message + "\\.\r\n\r\n";
}

TEST(Dialogue, CompleteRuns) {
  const struct {
    const char* input;
    const char* output;
  } kCases[] = {
      {"3 4\n\n", "Zadej a,b: x =  -1.33\r\n"},
      {"3\n4\n\n", "Zadej a,b: x =  -1.33\r\n"},
      {"3 4 5 abc\n\n", "Zadej a,b: x =  -1.33\r\n"},
      {"0 5\n\n", "Zadej a,b: Zadne reseni\r\n"},
      {"", "Zadej a,b: Nekonecne mnoho reseni\r\n"},
      {"\x1a"
       "3 4\n",
       "Zadej a,b: Nekonecne mnoho reseni\r\n"},
      {"1e5120 0\n\n", "Zadej a,b: x =  -0.00\r\n"},
      {"1e-400 1\n", "Zadej a,b: Zadne reseni\r\n"},
  };
  for (const auto& c : kCases) {
    const Outcome run = RunOn(c.input);
    EXPECT_EQ(run.exit_code, 0) << c.input;
    EXPECT_EQ(run.output, c.output) << c.input;
    EXPECT_EQ(run.error, "") << c.input;
  }
}

TEST(Dialogue, SeventyDigitsMakeBothCoefficients) {
  // a = the first 64 digits, b = 567890, so x is a tiny negative number.
  const Outcome run =
      RunOn("1234567890123456789012345678901234567890123456789012345678901234567890\n");
  EXPECT_EQ(run.output, "Zadej a,b: x =  -0.00\r\n");
  EXPECT_EQ(run.exit_code, 0);
}

TEST(Dialogue, Failures) {
  const struct {
    const char* input;
    const char* output;
    const char* kind;
    const char* message;
  } kCases[] = {
      {"3,4\n5\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
      {"3,4", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
      {"3 abc\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
      {"1e400 2\n", "Zadej a,b: ", "EOverflow", "Floating point overflow"},
      {"1 1e400\n", "Zadej a,b: ", "EOverflow", "Floating point overflow"},
      {"1e-310 1\n", "Zadej a,b: x = ", "EOverflow", "Floating point overflow"},
      {"1e9999 1e9999\n", "Zadej a,b: x = ", "EInvalidOp", "Invalid floating point operation"},
      {"-1e9999 1e9999\n", "Zadej a,b: x = ", "EInvalidOp", "Invalid floating point operation"},
  };
  for (const auto& c : kCases) {
    const Outcome run = RunOn(c.input);
    EXPECT_EQ(run.exit_code, 1) << c.input;
    EXPECT_EQ(run.output, c.output) << c.input;
    EXPECT_TRUE(std::regex_match(run.error, std::regex(Report(c.kind, c.message))))
        << c.input << "\n"
        << run.error;
  }
}

TEST(Dialogue, InvalidTokenIsReportedOnlyAfterTheWholeSecondLine) {
  MemoryPort port;
  port.input = "3,4\n5 rest\nnext\n";
  port.line_per_read = true;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(port.input_position, 11u);  // the second line was read, the third was not
}

TEST(Dialogue, OverflowIsReportedBeforeTheSecondTokenIsRead) {
  MemoryPort port;
  port.input = "1e400 2\n";
  port.read_limit = 6;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(port.input_position, 6u);
}

TEST(Dialogue, WaitsForOneMoreLineAfterTheResult) {
  MemoryPort port;
  port.input = "3 4\nEnter\nnot read\n";
  port.line_per_read = true;
  RunWith(port);
  EXPECT_EQ(port.input_position, 10u);
}

TEST(Dialogue, OutputThatCannotBeWrittenIsAFailure) {
  MemoryPort port;
  port.input = "3 4\n\n";
  port.write_failure = 28;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(std::regex_match(run.error, std::regex(Report("EInOutError", "I/O error 28"))));
}

TEST(Dialogue, UnknownOutputDeviceFailsAtThePrompt) {
  MemoryPort port;
  port.input = "3 4\n\n";
  port.output_kind = DeviceKind::kUnknown;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(port.input_position, 0u);  // nothing was read
  EXPECT_TRUE(std::regex_match(run.error, std::regex(Report("EInOutError", "I/O error 105"))));
}

TEST(Dialogue, ReadFailureIsReportedAfterTheLine) {
  MemoryPort port;
  port.read_failures = {5, 5, 5};
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Zadej a,b: ");
  EXPECT_TRUE(std::regex_match(run.error, std::regex(Report("EInOutError", "I/O error 5"))));
}

TEST(Dialogue, ReportNamesWhereTheFailureWasRaised) {
  // Overflow on reading a coefficient and overflow of the quotient come from different places.
  const std::string reading = RunOn("1e400 1\n").error;
  const std::string quotient = RunOn("1e-310 1\n").error;
  ASSERT_EQ(reading.size(), quotient.size());
  EXPECT_NE(reading, quotient);
}

}  // namespace
}  // namespace rovnice
