// Faults of the environment, end to end: every one ends in its exact report and exit code 1, and
// none is mistaken for success.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <thread>

#include "support/process.h"

namespace rovnice::testing {
namespace {

TEST(Faults, FullDeviceFailsAtThePrompt) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ExpectReport(RunWired("3 4\n\n", full), "EInOutError", kFullDeviceMessage);
  close(full);
}

TEST(Faults, PipeWithNoReaderIsAnErrorNotASignal) {
  int output_pipe[2];
  OpenPipe(output_pipe);
  close(output_pipe[0]);
  ExpectReport(RunWired("3 4\n\n", output_pipe[1]), "EInOutError", kNoReaderMessage);
  close(output_pipe[1]);
}

TEST(Faults, WriteProtectedFileIsAccessDenied) {
  const int output = memfd_create("sealed", MFD_ALLOW_SEALING);
  ASSERT_GE(output, 0);
  ASSERT_EQ(fcntl(output, F_ADD_SEALS, F_SEAL_WRITE), 0);
  ExpectReport(RunWired("3 4\n\n", output), "EInOutError", "File access denied");
  close(output);
}

TEST(Faults, StandardInputADirectory) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  const int output = TemporaryFile("");
  ExpectReport(RunWired("", output, directory), "EInOutError", kDirectoryInputMessage);
  lseek(output, 0, SEEK_SET);
  EXPECT_EQ(ReadAll(output), "Zadej a,b: ");
  close(directory);
  close(output);
}

TEST(Faults, StandardErrorClosedStillEndsWithExitCode1) {
  for (const char* input : {"3,4\n", "1e400 1\n", "1e9999 1e9999\n"}) {
    int output_pipe[2];
    OpenPipe(output_pipe);
    const pid_t pid = ForkChild();
    if (pid == 0) {
      int input_pipe[2];
      OpenPipe(input_pipe);
      WriteAll(input_pipe[1], input);
      close(input_pipe[1]);
      ExecRovnice({input_pipe[0], output_pipe[1], -1});
    }
    close(output_pipe[1]);
    SCOPED_TRACE(Printable(input));
    const Deadline deadline;
    const std::string output = ReadAll(output_pipe[0], deadline);
    close(output_pipe[0]);
    EXPECT_EQ(WaitForExit(pid, deadline), 1) << input;
    EXPECT_TRUE(output.starts_with("Zadej a,b: ")) << input;
  }
}

#if !ROVNICE_TARGET_WINDOWS
// Faults with no Windows counterpart.  Under wine a closed descriptor is no missing handle (wine
// opens files of its own on it), and Windows has no file size limit per process; the Windows
// layer's missing and invalid handles are tested in the program's own process instead.

// node opens /dev/null on a standard descriptor that is closed when it starts, before the program
// runs: under WASI a missing standard stream cannot reach the program.
#if ROVNICE_TARGET_WASI
#define ROVNICE_SKIP_WHERE_NODE_FILLS_CLOSED_STREAMS() \
  GTEST_SKIP() << "node opens /dev/null on a closed standard descriptor before the program starts"
#else
#define ROVNICE_SKIP_WHERE_NODE_FILLS_CLOSED_STREAMS() static_cast<void>(0)
#endif

TEST(Faults, StandardOutputClosedFailsToOpen) {
  ROVNICE_SKIP_WHERE_NODE_FILLS_CLOSED_STREAMS();
  ExpectReport(RunWired("3 4\n\n", -1), "EInOutError", "I/O error 105");
}

TEST(Faults, StandardInputClosed) {
  ROVNICE_SKIP_WHERE_NODE_FILLS_CLOSED_STREAMS();
  int output_pipe[2];
  OpenPipe(output_pipe);
  const Outcome outcome = RunWired("", output_pipe[1], -1);
  close(output_pipe[1]);
  EXPECT_EQ(ReadAll(output_pipe[0]), "Zadej a,b: ");
  close(output_pipe[0]);
  ExpectReport(outcome, "EInOutError", "I/O error 9");
}

TEST(Faults, StandardInputAnUnconnectedSocket) {
  // The read fails with ENOTCONN (107 on most architectures, a code next to the program's own 105
  // and 106; 134 on MIPS).
  const int socket_descriptor = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket_descriptor, 0);
  const int output = TemporaryFile("");
  ExpectReport(RunWired("", output, socket_descriptor), "EInOutError", kUnconnectedSocketMessage);
  close(socket_descriptor);
  close(output);
}

TEST(Faults, FileThatCannotGrow) {
  const int output = TemporaryFile("");
  const Outcome outcome = RunWired("3 4\n\n", output, kPipedInput, [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{5, 5};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  ExpectReport(outcome, "EInOutError", kFileTooLargeMessage);
  lseek(output, 0, SEEK_SET);
  EXPECT_EQ(ReadAll(output), "Zadej");  // what fitted under the limit
  close(output);
}
#endif

// Peak resident memory of one run, in KiB, on "3 4 ", filler_size bytes of filler and two line
// ends, written through a pipe in pieces (the test never holds the whole input, so the child
// inherits nothing large).
long PeakMemoryOfRun(std::size_t filler_size) {
  int input_pipe[2];
  OpenPipe(input_pipe);
  const int output = TemporaryFile("");
  const pid_t pid = ForkChild();
  if (pid == 0) ExecRovnice({input_pipe[0], output, output});
  close(input_pipe[0]);
  // 100 MiB through a pipe takes its time under an emulator: a second or two, some more on a busy
  // machine, and still well within the test's own limit.
  const Deadline deadline(std::chrono::seconds(45));
  std::thread feeder([&] {
    const std::string piece(1 << 16, 'x');
    WriteAll(input_pipe[1], "3 4 ", deadline);
    for (std::size_t left = filler_size; left > 0; left -= std::min(left, piece.size())) {
      WriteAll(input_pipe[1], piece.substr(0, std::min(left, piece.size())), deadline);
    }
    WriteAll(input_pipe[1], "\n\n", deadline);
    close(input_pipe[1]);
  });
  rusage usage{};
  const int exit_code = WaitForExit(pid, deadline, &usage);
  feeder.join();
  lseek(output, 0, SEEK_SET);
  EXPECT_EQ(ReadAll(output), "Zadej a,b: x =  -1.33\r\n");
  close(output);
  EXPECT_EQ(exit_code, 0) << filler_size << " bytes of filler";
  return usage.ru_maxrss;
}

// How much more a run may take at its peak; a program that held the line would take 100 MiB more.
// Under node the peak is node's own, whose heap varies by a mebibyte or so from run to run.
#if ROVNICE_TARGET_WASI
constexpr long kPeakMemoryMarginKiB = 8192;
#else
constexpr long kPeakMemoryMarginKiB = 1024;
#endif

TEST(Faults, HundredMebibyteLineIsSkippedInConstantMemory) {
  const long small = PeakMemoryOfRun(4);
  const long huge = PeakMemoryOfRun(std::size_t{100} << 20);
  EXPECT_LT(huge - small, kPeakMemoryMarginKiB) << "KiB: " << small << " then " << huge;
}

}  // namespace
}  // namespace rovnice::testing
