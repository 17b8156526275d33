#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_port.h"
#include "support/output_shapes.h"
#include "support/run_cases.h"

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

TEST(Dialogue, CompleteRuns) {
  for (const testing::SolvedRun& c : testing::kSolvedRuns) {
    const Outcome run = RunOn(c.input);
    EXPECT_EQ(run.exit_code, 0) << c.input;
    EXPECT_EQ(run.output, std::string("Zadej a,b: ") + c.line + "\r\n") << c.input;
    EXPECT_EQ(run.error, "") << c.input;
  }
}

TEST(Dialogue, Failures) {
  for (const testing::FailedRun& c : testing::kFailedRuns) {
    const Outcome run = RunOn(c.input);
    EXPECT_EQ(run.exit_code, 1) << c.input;
    EXPECT_EQ(run.output, c.output) << c.input;
    EXPECT_TRUE(testing::IsReport(run.error, c.kind, c.message)) << c.input << "\n" << run.error;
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
  EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "I/O error 28"));
}

TEST(Dialogue, ShortWritesLoseNothing) {
  for (const std::size_t limit : {1, 5}) {
    MemoryPort port;
    port.input = "3,4\n5\n";
    port.write_limit = limit;
    const Outcome run = RunWith(port);
    EXPECT_EQ(run.output, "Zadej a,b: ") << limit;
    EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "Invalid numeric input"))
        << limit << "\n"
        << run.error;
  }
}

TEST(Dialogue, UnknownOutputDeviceFailsAtThePrompt) {
  MemoryPort port;
  port.input = "3 4\n\n";
  port.output_kind = DeviceKind::kUnknown;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(port.input_position, 0u);  // nothing was read
  EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "I/O error 105"));
}

TEST(Dialogue, ReadFailureIsReportedAfterTheLine) {
  MemoryPort port;
  port.read_failures = {21, 21, 21};
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Zadej a,b: ");
  EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "I/O error 21"));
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
