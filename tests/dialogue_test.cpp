/*
 * Runs the whole program in process on a memory port and checks the exit code, the output, the
 * error report and how much input was taken. RunOn serves the cases that depend on the input
 * alone; RunWith takes a port already prepared with faults, limits or line-wise reading and leaves
 * it to be inspected afterwards. The expected results of ordinary runs come from shared tables,
 * while the tests that follow them fix the order of reading, writing and reporting.
 */
#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/failure_capture.h"
#include "support/in_process_limit.h"
#include "support/memory_port.h"
#include "support/output_shapes.h"
#include "support/run_cases.h"
#include "tables/hard_cases.h"
#include "textio/number/extended.h"

namespace rovnice {
namespace {

using testing::MemoryPort;

struct Outcome {
  int exit_code;
  std::string output;
  std::string error;
};

// The whole program on the memory port; a run that has not ended in 10 s ends the test, naming its
// input.
Outcome RunWith(MemoryPort& port) {
  // A new console for each run, so no buffered bytes or pending code carry over from the last.
  Console console;
  console.port = port.Port();
  std::string what = "the dialogue on the input \"";
  // Line ends are spelled out to keep the message on one line. Other characters become strings
  // because a char and a literal have no common type in the conditional.
  for (const char c : port.input) what += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
  what += '"';
  // The limit holds for the life of this object, so it needs a name; a temporary would end before
  // the run starts.
  const testing::InProcessLimit limit(what);
  const int exit_code = testing::RunInProcess(console, "rovnice");
  return {exit_code, port.Output(), port.error};
}

// The port is gone on return: a test that checks input_position must use RunWith.
Outcome RunOn(std::string input) {
  MemoryPort port;
  port.input = std::move(input);
  return RunWith(port);
}

// Every run that solves, with the line it writes: the shared table, and the runs whose line would
// change if a stored double kept extended bits.
void ExpectSolvedRunsWriteTheirLines() {
  const auto check = [](const char* input, const char* line) {
    const Outcome run = RunOn(input);
    EXPECT_EQ(run.exit_code, 0) << input;
    // No line break is expected after the prompt, since the user's Enter is input and not part of
    // the output.
    EXPECT_EQ(run.output, std::string("Zadej a,b: ") + line + "\r\n") << input;
    EXPECT_EQ(run.error, "") << input;
  };
  for (const testing::SolvedRun& c : testing::kSolvedRuns) check(c.input, c.line);
  for (const testing::StoreSensitiveRun& c : testing::kStoreSensitiveRuns) check(c.input, c.line);
}

TEST(Dialogue, CompleteRuns) {
  ExpectSolvedRunsWriteTheirLines();
}

#ifdef ROVNICE_HARDWARE_EXTENDED
// The x87 control word's precision field, bits 8 and 9.
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::uint16_t kDoublePrecision = 0x0200;  // 53-bit significand

// The volatile keeps the compiler from merging two reads of a register whose changes it does not
// see.
std::uint16_t ControlWord() {
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}
void SetControlWord(std::uint16_t control) {
  __asm__ volatile("fldcw %0" : : "m"(control));
}
#endif

TEST(Dialogue, SetsFullExtendedPrecisionAtStart) {
#ifndef ROVNICE_HARDWARE_EXTENDED
  GTEST_SKIP() << "the software type has no precision setting";
#else
  // From a saved word of 0x037F, for example, the one loaded next is 0x027F: only the precision
  // field changes, and the rounding and exception bits stay.
  const std::uint16_t saved = ControlWord();
  // As some systems start a process: results rounded to 53 bits.
  SetControlWord(static_cast<std::uint16_t>((saved & ~kPrecisionMask) | kDoublePrecision));
  ExpectSolvedRunsWriteTheirLines();
  // Both bits set select the 64-bit significand. The setting outlasts the run, so it can be
  // checked here.
  EXPECT_EQ(ControlWord() & kPrecisionMask, kPrecisionMask);
  // The checks above do not leave the function when they fail, so later tests get the old control
  // word back in any case.
  SetControlWord(saved);
#endif
}

TEST(Dialogue, Failures) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  for (const testing::FailedRun& c : testing::kFailedRuns) {
    const Outcome run = RunOn(c.input);
    EXPECT_EQ(run.exit_code, 1) << c.input;
    EXPECT_EQ(run.output, c.output) << c.input;
    EXPECT_TRUE(testing::IsReport(run.error, c.kind, c.message)) << c.input << "\n" << run.error;
  }
}

TEST(Dialogue, InvalidTokenIsReportedOnlyAfterTheWholeSecondLine) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  MemoryPort port;
  port.input = "3,4\n5 rest\nnext\n";
  port.line_per_read = true;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  // "3,4\n" is 4 bytes and "5 rest\n" is 7. The bad token alone must not end the run.
  EXPECT_EQ(port.input_position, 11u);  // the second line was read, the third was not
}

TEST(Dialogue, OverflowIsReportedBeforeTheSecondTokenIsRead) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  MemoryPort port;
  port.input = "1e400 2\n";
  // Six bytes are "1e400 ", the token and its separator, so the overflow can be known from the
  // first request. The value lies within the extended range but above the largest double, about
  // 1.8e308.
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
  // "3 4\n" and "Enter\n" make 10 bytes; the third line stays unread.
  EXPECT_EQ(port.input_position, 10u);
}

TEST(Dialogue, OutputThatCannotBeWrittenIsAFailure) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  MemoryPort port;
  port.input = "3 4\n\n";
  port.write_failure = 28;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "I/O error 28"));
}

TEST(Dialogue, ShortWritesLoseNothing) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  // The 11 bytes of the prompt need eleven writes at a limit of 1, and three (5, 5 and 1) at a
  // limit of 5.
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
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  MemoryPort port;
  // The input is complete and valid, so only the device can make the run fail.
  port.input = "3 4\n\n";
  port.output_kind = DeviceKind::kUnknown;
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(port.input_position, 0u);  // nothing was read
  EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "I/O error 105"));
}

TEST(Dialogue, ReadFailureIsReportedAfterTheLine) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  MemoryPort port;
  // Enough faults for both numbers and the rest of the line, none of which may stop the run before
  // the check.
  port.read_failures = {21, 21, 21};
  const Outcome run = RunWith(port);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Zadej a,b: ");
  EXPECT_TRUE(testing::IsReport(run.error, "EInOutError", "I/O error 21"));
}

TEST(Dialogue, ReportNamesWhereTheFailureWasRaised) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  // Overflow on reading a coefficient and overflow of the quotient come from different places.
  const std::string reading = RunOn("1e400 1\n").error;
  // 1e-310 is still a subnormal double, but dividing 1 by it gives 1e310, too large for one.
  const std::string quotient = RunOn("1e-310 1\n").error;
  // With equal lengths, the reports cannot differ merely by one having more text.
  ASSERT_EQ(reading.size(), quotient.size());
  EXPECT_NE(reading, quotient);
}

}  // namespace
}  // namespace rovnice
