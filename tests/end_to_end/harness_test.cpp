// The harness itself, on a program that hangs: a run that stops taking its input is stopped at its
// deadline and explained, and no program a test started outlives the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/process.h"

namespace rovnice::testing {
namespace {

using std::chrono::steady_clock;

// Starts the fixture that reads a few bytes and hangs, wired as given.
pid_t StartHangingProgram(const Wiring& wiring) {
  const pid_t pid = ForkChild();
  if (pid == 0) ExecProgram(FixtureEmulatorCommand(), kHangingFixture, wiring);
  return pid;
}

// The fixture's process id, from the first line it writes.
pid_t ReportedPid(const std::string& output) {
  if (!output.starts_with("pid ")) return -1;
  return static_cast<pid_t>(std::strtol(output.c_str() + 4, nullptr, 10));
}

TEST(Harness, StopsARunThatStopsTakingItsInputAtItsDeadline) {
  const std::string input(1 << 20, '7');  // far more than a pipe holds
  int input_pipe[2];
  int output_pipe[2];
  int error_pipe[2];
  OpenPipe(input_pipe);
  OpenPipe(output_pipe);
  OpenPipe(error_pipe);
  const pid_t pid = StartHangingProgram({input_pipe[0], output_pipe[1], error_pipe[1]});
  close(input_pipe[0]);
  close(output_pipe[1]);
  close(error_pipe[1]);

  const auto start = steady_clock::now();
  ::testing::TestPartResultArray failures;
  Outcome outcome;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    outcome = FinishRun(pid, input, {input_pipe[1], output_pipe[0], error_pipe[0]},
                        Deadline(std::chrono::seconds(3)));
  }
  const auto took = steady_clock::now() - start;

  EXPECT_LT(took, std::chrono::seconds(10)) << "the run was not stopped at its deadline";
  EXPECT_EQ(outcome.exit_code, -1);
  ASSERT_EQ(failures.size(), 1) << "one run that hangs is one failure";
  const std::string message = failures.GetTestPartResult(0).message();
  for (const char* part :
       {"on the input \"7777777", "(1048576 bytes)", "within 3 s", "still writing its input",
        "it was killed", "took 16 bytes", "now hanging"}) {
    EXPECT_NE(message.find(part), std::string::npos) << "no " << part << " in: " << message;
  }
  // It was killed, not left behind: no such process, or none but a zombie nobody reaped.
  const pid_t reported = ReportedPid(outcome.output);
  ASSERT_GT(reported, 0) << Printable(outcome.output);
  EXPECT_NE(kill(reported, 0) == 0 ? 0 : errno, 0) << "process " << reported << " still runs";
}

// Whether a process has ended: it is gone, or a zombie its new parent has not yet reaped.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t after_name = line.rfind(')');
  return after_name == std::string::npos || line.compare(after_name, 3, ") Z") == 0;
}

// A test stopped by CTest, or killed by anyone, takes the programs it started with it.  Here a
// stand-in for the test starts the hanging program and is killed.
TEST(Harness, ProgramsEndWithTheTestThatStartedThem) {
  int output_pipe[2];
  OpenPipe(output_pipe);
  const pid_t stand_in = fork();
  if (stand_in == 0) {
    int input_pipe[2];
    OpenPipe(input_pipe);  // never written: the program hangs in its read
    StartHangingProgram({input_pipe[0], output_pipe[1], -1});
    for (;;) pause();
  }
  close(output_pipe[1]);
  // The program is found as the stand-in's child, once it runs the fixture (under the emulator, if
  // any): then it has been told to die with the stand-in.
  pid_t program = -1;
  for (int i = 0; i < 5000 && program < 0; ++i) {
    std::ifstream children("/proc/" + std::to_string(stand_in) + "/task/" +
                           std::to_string(stand_in) + "/children");
    if (children >> program) {
      std::ifstream command("/proc/" + std::to_string(program) + "/cmdline");
      std::string words((std::istreambuf_iterator<char>(command)),
                        std::istreambuf_iterator<char>());
      if (words.find("hangs_after_reading") == std::string::npos) program = -1;
    } else {
      program = -1;
    }
    if (program < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(program, 0) << "the stand-in started no program";
  kill(stand_in, SIGKILL);
  ASSERT_EQ(waitpid(stand_in, nullptr, 0), stand_in);
  bool ended = false;
  for (int i = 0; i < 10000 && !ended; ++i) {
    ended = Ended(program);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!ended) kill(program, SIGKILL);
  EXPECT_TRUE(ended) << "the program outlived the test that started it by 10 s";
  close(output_pipe[0]);
}

}  // namespace
}  // namespace rovnice::testing
