/*
 * Drives the console's readers and writers against a port in memory, so that a test can choose the
 * input bytes, inject faults and count the requests. A test opens a fresh console, adjusts the
 * port, reads or writes, then checks the values, pending_result and what the port recorded. Input
 * and output errors are expected to wait in pending_result until CheckPoint raises them, while a
 * numeric overflow is raised by the read itself.
 */
#include "textio/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "support/failure_capture.h"
#include "support/memory_port.h"
#include "textio/failure.h"

namespace rovnice {
namespace {

using testing::MemoryPort;

class ConsoleTest : public ::testing::Test {
 protected:
  // Replaces both the port and the console, so a loop can call it once per case. Faults, limits
  // and device kinds must be set on port_ after this call, which would wipe them.
  Console& Open(std::string input) {
    port_ = MemoryPort{};
    port_.input = std::move(input);
    console_ = Console{};
    console_.port = port_.Port();
    return console_;
  }
  MemoryPort port_;
  Console console_;
};

TEST_F(ConsoleTest, RealsAreSeparatedByAnyControlBytesAndLineEnds) {
  // Were 0x7F skipped like the CR, LF and 0x01 before it, the second read would give 4.5 and leave
  // no code.
  Console& console = Open("\t 3\r\n\r\n\x01\x7f 4.5\n");
  EXPECT_EQ(ToDouble(ReadReal(console)), 3.0);
  EXPECT_EQ(console.pending_result, 0);
  ReadReal(console);  // 0x7F is not a separator: it starts a token that is no number
  EXPECT_EQ(console.pending_result, kInvalidNumericInput);
}

TEST_F(ConsoleTest, EndOfInputReadsAsZeroWithoutError) {
  // Byte 0x1A (Ctrl+Z) ends the input, so the 5 behind it must not be read. The literals are split
  // because "\x1a5" would be taken as one hex escape. Reading twice shows that the end stays the
  // end.
  for (const char* input : {"", "   \r\n\t",
                            "\x1a"
                            "5",
                            "  \x1a 5"}) {
    Console& console = Open(input);
    EXPECT_EQ(ToDouble(ReadReal(console)), 0.0) << input;
    EXPECT_EQ(ToDouble(ReadReal(console)), 0.0) << input;
    EXPECT_EQ(console.pending_result, 0) << input;
  }
}

TEST_F(ConsoleTest, TokenStopsBeforeItsSeparatorOrMark) {
  // If the first or second read consumed the mark, a later one would return 7.
  Console& console = Open(
      "12\x1a"
      "7");
  EXPECT_EQ(ToDouble(ReadReal(console)), 12.0);
  EXPECT_EQ(ToDouble(ReadReal(console)), 0.0);  // the mark is never consumed
  SkipLine(console);
  EXPECT_EQ(ToDouble(ReadReal(console)), 0.0);
  EXPECT_EQ(console.pending_result, 0);
}

TEST_F(ConsoleTest, TokensHoldAtMost64Bytes) {
  // The 60 zeros and "1234" fill the 64 bytes exactly, so the digits after them start a new token
  // although no separator stands between.
  Console& console = Open(std::string(60, '0') + "1234" + "567890 9\n");
  EXPECT_EQ(ToDouble(ReadReal(console)), 1234.0);
  EXPECT_EQ(ToDouble(ReadReal(console)), 567890.0);
  EXPECT_EQ(ToDouble(ReadReal(console)), 9.0);
}

TEST_F(ConsoleTest, InvalidTokenStoresTheCodeAndReadingGoesOn) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  // A comma is not a separator: "3,4" is one bad token, not 3 and then 4. It is consumed whole, so
  // the next read finds 5 even with the code still pending.
  Console& console = Open("3,4\n5 6\n");
  ReadReal(console);
  EXPECT_EQ(console.pending_result, kInvalidNumericInput);
  EXPECT_EQ(ToDouble(ReadReal(console)), 5.0);
  const std::optional<Failure> failure = testing::CatchFailure([&] { CheckPoint(console); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, "EInOutError");
  EXPECT_EQ(failure->code, kInvalidNumericInput);
  // Raising the failure also clears the code, so the second CheckPoint passes.
  EXPECT_EQ(console.pending_result, 0);
  EXPECT_FALSE(testing::CatchFailure([&] { CheckPoint(console); }).has_value());
}

TEST_F(ConsoleTest, OverflowIsRaisedWhileReading) {
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  Console& console = Open("1e5000 2");
  const std::optional<Failure> failure = testing::CatchFailure([&] { ReadReal(console); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, "EOverflow");
  // The token was consumed before the failure was raised, so reading resumes behind it.
  EXPECT_EQ(ToDouble(ReadReal(console)), 2.0);
}

TEST_F(ConsoleTest, SkipLineEndsOnlyAtLineFeed) {
  struct Case {
    const char* input;
    double next;
  };
  // A Ctrl+Z before the line end ends the input; one past it is the next line's business.
  const Case kCases[] = {
      {"rest of line\n7", 7}, {"rest\r\n7", 7}, {"a\rb\r7\n8", 8}, {"\r\r\n7", 7},
      {"\n\n7", 7},           {"x\x1a\n7", 0},  {"", 0},           {"x\n7 \x1a", 7},
  };
  // In "a\rb\r7\n8" the carriage returns do not end the line, so 7 is skipped with it and 8 comes
  // next. In "x\x1a\n7" the skip stops at the mark and never reaches the line feed, so the read
  // gives 0.
  for (const Case& c : kCases) {
    Console& console = Open(c.input);
    SkipLine(console);
    EXPECT_EQ(ToDouble(ReadReal(console)), c.next) << c.input;
  }
}

TEST_F(ConsoleTest, InputIsReadIn128ByteChunks) {
  Console& console = Open(std::string(300, ' ') + "5");
  EXPECT_EQ(ToDouble(ReadReal(console)), 5.0);
  for (const std::size_t request : port_.read_requests) EXPECT_EQ(request, kStreamBufferSize);
  // The digit is the last byte of the input, so the reader must ask once more to learn that the
  // token does not go on.
  EXPECT_EQ(port_.read_requests.size(), 4u);  // 128 + 128 + 45, then the end
}

TEST_F(ConsoleTest, ReadOnlyWhatIsNeeded) {
  Console& console = Open("1 2\nmore lines\nthat stay unread\n");
  port_.line_per_read = true;
  ReadReal(console);
  ReadReal(console);
  SkipLine(console);
  // "1 2\n" is 4 bytes. Without line_per_read one request of 128 bytes could take all the input
  // and hide whether a further read was made.
  EXPECT_EQ(port_.input_position, 4u);
}

TEST_F(ConsoleTest, ReadFailureIsPendingAndTheNextReadTriesAgain) {
  Console& console = Open("8");
  port_.read_failures = {21};  // a code with no meaning of its own on any platform
  // A failed read returns zero just as the end of input does; only pending_result tells them
  // apart. The code does not block the next read, which succeeds without a CheckPoint between.
  EXPECT_EQ(ToDouble(ReadReal(console)), 0.0);
  EXPECT_EQ(console.pending_result, 21);
  EXPECT_EQ(ToDouble(ReadReal(console)), 8.0);
}

TEST_F(ConsoleTest, BrokenPipeIsEndOfInputForGood) {
  Console& console = Open("8");
  port_.read_failures = {kSystemErrorCodes.broken_pipe};
  EXPECT_EQ(ToDouble(ReadReal(console)), 0.0);
  EXPECT_EQ(ToDouble(ReadReal(console)), 0.0);
  EXPECT_EQ(console.pending_result, 0);
  // The fault is injected once, so a second request would have delivered the 8.
  EXPECT_EQ(port_.read_requests.size(), 1u);
}

TEST_F(ConsoleTest, ExhaustedInputIsNotAskedAgain) {
  Console& console = Open("");
  ReadReal(console);
  SkipLine(console);
  ReadReal(console);
  // Three calls share one request because the end is remembered; on a terminal, asking again would
  // make the user wait at another read.
  EXPECT_EQ(port_.read_requests.size(), 1u);
}

TEST_F(ConsoleTest, PipeAndFileOutputWaitForAFullBuffer) {
  for (const DeviceKind kind : {DeviceKind::kPipe, DeviceKind::kDiskFile}) {
    Console& console = Open("");
    port_.output_kind = kind;
    WriteText(console, "Zadej a,b: ");
    EndWriteOperation(console);
    EXPECT_TRUE(port_.output_writes.empty());
    WriteText(console, std::string(200, 'x'));
    // The prompt's 11 bytes and 200 more make 211: one full buffer of 128 goes out, and 83 bytes
    // stay until Flush.
    ASSERT_EQ(port_.output_writes.size(), 1u);
    EXPECT_EQ(port_.output_writes[0].size(), kStreamBufferSize);
    Flush(console);
    EXPECT_EQ(port_.Output(), "Zadej a,b: " + std::string(200, 'x'));
  }
}

TEST_F(ConsoleTest, ConsoleOutputIsWrittenAtTheEndOfEachWrite) {
  Console& console = Open("");
  port_.output_kind = DeviceKind::kCharacterDevice;
  WriteText(console, "x = ");
  EXPECT_TRUE(port_.output_writes.empty());
  EndWriteOperation(console);
  WriteText(console, "1.00");
  WriteLineEnd(console);
  EndWriteOperation(console);
  // One write for each operation: the text and its CR LF leave together, not as two writes.
  EXPECT_EQ(port_.output_writes, (std::vector<std::string>{"x = ", "1.00\r\n"}));
}

TEST_F(ConsoleTest, UnknownOutputDeviceFailsToOpenWith105) {
  Console& console = Open("");
  // The port itself reports no error here; the device kind alone makes the console refuse the
  // output.
  port_.output_kind = DeviceKind::kUnknown;
  WriteText(console, std::string(300, 'x'));  // more than a buffer holds
  Flush(console);
  EXPECT_EQ(console.pending_result, kCannotOpenOutput);
  EXPECT_TRUE(port_.output_writes.empty());
}

TEST_F(ConsoleTest, WriteFailureIsPendingUntilTheCheckPoint) {
  Console& console = Open("");
  port_.write_failure = 28;
  // The text fits in the buffer, so the fault cannot show before Flush calls the port.
  WriteText(console, "text");
  EXPECT_EQ(console.pending_result, 0);
  Flush(console);
  EXPECT_EQ(console.pending_result, 28);
  ROVNICE_NEEDS_FAILURES_TO_COME_BACK();
  const std::optional<Failure> failure = testing::CatchFailure([&] { CheckPoint(console); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, 28);
  EXPECT_EQ(failure->message.View(), "I/O error 28");
}

TEST_F(ConsoleTest, WriteThatAcceptsNothingIsAnError) {
  Console& console = Open("");
  // A count of 0 is neither an error code nor progress, so a loop that repeats short writes would
  // never end on it.
  port_.write_limit = 0;
  WriteText(console, "text");
  Flush(console);
  // Not a success that loses the bytes.
  EXPECT_EQ(console.pending_result, kSystemErrorCodes.write_fault);
}

TEST(FailureMessages, NameTheCommonCodes) {
  const struct {
    int code;
    std::string message;
  } kCases[] = {
      {kInvalidNumericInput, "Invalid numeric input"},
      {kCannotOpenOutput, "I/O error 105"},
      {kSystemErrorCodes.write_fault, "I/O error " + std::to_string(kSystemErrorCodes.write_fault)},
      {32, "I/O error 32"},
      {9, "I/O error 9"},
  };
  // Codes without a text of their own fall back to the number, even 105, which the console sets
  // itself.
  for (const auto& c : kCases) EXPECT_EQ(InOutFailure(c.code).message.View(), c.message);
    // Each code by which the platform refuses a read or write for lack of rights.
#if defined(_WIN32)
  constexpr int kRefusals[] = {5};  // ERROR_ACCESS_DENIED
#elif defined(__wasi__)
  // WASI has a further code for a descriptor that lacks the needed capability.
  constexpr int kRefusals[] = {EACCES, EPERM, ENOTCAPABLE};
#else
  constexpr int kRefusals[] = {EACCES, EPERM};
#endif
  for (const int code : kRefusals) {
    EXPECT_EQ(InOutFailure(code).message.View(), "File access denied") << code;
  }
  EXPECT_EQ(OverflowFailure().message.View(), "Floating point overflow");
  EXPECT_EQ(InvalidOpFailure().message.View(), "Invalid floating point operation");
}

}  // namespace
}  // namespace rovnice
