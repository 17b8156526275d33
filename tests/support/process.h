// Runs the built rovnice executable with its standard streams wired as a test asks: pipes, files,
// closed descriptors, /dev/full, or a pseudo-terminal.  A program built for another system runs
// under the emulator the build names (qemu-user, or wine for Windows).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_under_test.h"
#include "support/output_shapes.h"
#include "support/target_system.h"

namespace rovnice::testing {

inline const char* ExecutablePath() {
  return kProgramUnderTest;
}

// The command that runs a program built for another processor (empty for a native build), word by
// word: the program under test is then its argument.
inline std::vector<std::string> EmulatorCommand() {
  std::vector<std::string> words;
  for (const char* const* word = kEmulatorWords; *word != nullptr; ++word)
    words.emplace_back(*word);
  return words;
}

// The descriptor a child's standard stream is set to (-1 closes it), and its arguments.
struct Wiring {
  int input = -1;
  int output = -1;
  int error = -1;
  std::vector<const char*> arguments = {};
};

[[noreturn]] inline void ExecRovnice(Wiring wiring) {
  const int targets[] = {0, 1, 2};
  const int sources[] = {wiring.input, wiring.output, wiring.error};
  // Move sources out of the way first, so one dup2 cannot clobber another's source.
  int moved[3];
  for (int i = 0; i < 3; ++i) moved[i] = sources[i] < 0 ? -1 : fcntl(sources[i], F_DUPFD, 10);
  for (int i = 0; i < 3; ++i) {
    if (moved[i] < 0) {
      close(targets[i]);
    } else {
      dup2(moved[i], targets[i]);
    }
  }
  close_range(3, ~0U, 0);  // no other test descriptor may keep a pipe open
  signal(SIGPIPE, SIG_DFL);
  std::vector<std::string> emulator = EmulatorCommand();
  std::vector<char*> argv;
  for (std::string& word : emulator) argv.push_back(word.data());
  argv.push_back(const_cast<char*>(ExecutablePath()));
  for (const char* argument : wiring.arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// How long one run of the program may take, its input written, its output read and its exit
// waited for, under the slowest way it runs here (qemu-user, wine or node on a loaded machine).  A
// run that takes longer has hung: it is killed and the test fails, saying at which step.
inline constexpr std::chrono::seconds kRunLimit{30};

// The end of one run's time, shared by its steps.
class Deadline {
 public:
  explicit Deadline(std::chrono::seconds limit = kRunLimit)
      : limit_(limit), at_(std::chrono::steady_clock::now() + limit) {}
  long Seconds() const { return static_cast<long>(limit_.count()); }
  // What is left, in whole milliseconds, for poll(): 0 once it has passed.
  int LeftMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        at_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  bool Passed() const { return std::chrono::steady_clock::now() >= at_; }

 private:
  std::chrono::seconds limit_;
  std::chrono::steady_clock::time_point at_;
};

// Waits for the child and returns its exit code (128 + the signal's number when a signal ended it);
// when it outlives the deadline, kills it, fails the test saying so, and returns -1.  `usage`, when
// given, receives what the child used.
inline int WaitForExit(pid_t pid, Deadline deadline = Deadline(), rusage* usage = nullptr) {
  for (;;) {
    int status = 0;
    const pid_t done = wait4(pid, &status, WNOHANG, usage);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) {
      ADD_FAILURE() << "no child " << pid << " to wait for";
      return -1;
    }
    if (deadline.Passed()) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, usage);
      ADD_FAILURE() << "the program had not exited within " << deadline.Seconds()
                    << " s of its start: it was killed";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Ends a child the test has done with, if it still runs: a program left waiting for input.
inline void StopIfRunning(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

// A pipe, or the end of the test run: nothing can be tested without one.
inline void OpenPipe(int ends[2]) {
  if (pipe(ends) != 0) std::abort();
}

// What /proc tells of a process: the system call it is blocked in, and how many bytes its reads
// have returned in all.  Under qemu-user the process is the emulator, whose calls are the host's.
struct BlockedCall {
  long number = -1;   // -1: running, or no such process
  std::string first;  // the first argument, as /proc writes it ("0x0")
};

inline BlockedCall CurrentCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  BlockedCall call;
  std::string number;
  if (!(in >> number >> call.first) || number == "running") return {};
  call.number = std::strtol(number.c_str(), nullptr, 10);
  return call;
}

inline long long BytesRead(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = -1;
  while (in >> field >> value) {
    if (field == "rchar:") return value;
  }
  return -1;
}

// The host kernel's number for read(2).  The tests' own numbering is the emulated processor's
// under qemu-user, so it is found from a child of ours blocked reading a pipe.
inline long HostReadCall() {
  static const long number = [] {
    int pipe_ends[2];
    OpenPipe(pipe_ends);
    const pid_t pid = fork();
    if (pid == 0) {
      char byte;
      _exit(read(pipe_ends[0], &byte, 1) == 1 ? 0 : 1);
    }
    char descriptor[16];  // as /proc writes an argument
    std::snprintf(descriptor, sizeof descriptor, "0x%x", pipe_ends[0]);
    long found = -1;
    for (int i = 0; i < 20000 && found < 0; ++i) {
      const BlockedCall call = CurrentCall(pid);
      if (call.number >= 0 && call.first == descriptor) {
        found = call.number;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (write(pipe_ends[1], "x", 1) != 1) std::abort();
    waitpid(pid, nullptr, 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return found;
  }();
  return number;
}

// Waits until the child is blocked reading its standard input, its reads having returned at least
// bytes_read bytes in all: then it has taken everything typed so far and waits for more.  False
// when it exits or never gets there.
inline bool WaitUntilReadingInput(pid_t pid, long long bytes_read,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const BlockedCall call = CurrentCall(pid);
    if (call.number == HostReadCall() && call.first == "0x0" && BytesRead(pid) >= bytes_read) {
      // Read both again: the call may have ended between the two looks.
      if (CurrentCall(pid).number == call.number) return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Bytes as C would write them in a string, for a failure's message.
inline std::string Printable(const std::string& bytes) {
  std::string text = "\"";
  for (const unsigned char byte : bytes) {
    if (byte == '\\' || byte == '"') {
      text += '\\';
      text += static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text + "\"";
}

// Reads until end of file.  Where the end does not come by the deadline, fails the test, saying
// what had come, and returns that.
inline std::string ReadAll(int descriptor, Deadline deadline = Deadline()) {
  std::string text;
  char chunk[4096];
  for (;;) {
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, deadline.LeftMs()) == 0) {
      ADD_FAILURE() << "the program's output had not ended within " << deadline.Seconds()
                    << " s of its start; it had written " << Printable(text);
      return text;
    }
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count <= 0) return text;
    text.append(chunk, count);
  }
}

// Writes bytes until done or the reader is gone: a program that fails before reading its input
// (at the prompt, say) may exit before the test has fed it, which is no fault of the test's.  So
// a pipe without a reader stops the write instead of raising SIGPIPE in the test process; the
// program itself gets the default action back in ExecRovnice.  A program that takes no more by
// the deadline fails the test.
inline void WriteAll(int descriptor, const std::string& bytes, Deadline deadline = Deadline()) {
  signal(SIGPIPE, SIG_IGN);
  std::size_t done = 0;
  while (done < bytes.size()) {
    pollfd ready{descriptor, POLLOUT, 0};
    if (poll(&ready, 1, deadline.LeftMs()) == 0) {
      ADD_FAILURE() << "the program had taken " << done << " of " << bytes.size()
                    << " bytes of input, and no more within " << deadline.Seconds()
                    << " s of its start";
      return;
    }
    const ssize_t count = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count <= 0) return;
    done += count;
  }
}

// A temporary file with the given contents, open for reading and writing at offset 0.
inline int TemporaryFile(const std::string& contents) {
  char name[] = "/tmp/rovnice-test-XXXXXX";
  const int descriptor = mkstemp(name);
  unlink(name);
  WriteAll(descriptor, contents);
  lseek(descriptor, 0, SEEK_SET);
  return descriptor;
}

struct Outcome {
  int exit_code;
  std::string output;
  std::string error;
};

inline void ExpectReport(const Outcome& outcome, const std::string& kind,
                         const std::string& message) {
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(IsReport(outcome.error, kind, message, kModuleName)) << "stderr: " << outcome.error;
}

inline constexpr int kPipedInput = -2;

// Runs rovnice with standard output wired by the caller, standard error on a pipe, and standard
// input a pipe fed with input (or the given descriptor).  before_exec runs in the child.
inline Outcome RunWired(const std::string& input, int output, int standard_input = kPipedInput,
                        const std::function<void()>& before_exec = {},
                        std::vector<const char*> arguments = {}) {
  int input_pipe[2];
  int error_pipe[2];
  OpenPipe(input_pipe);
  OpenPipe(error_pipe);
  const pid_t pid = fork();
  if (pid == 0) {
    if (before_exec) before_exec();
    ExecRovnice({standard_input == kPipedInput ? input_pipe[0] : standard_input, output,
                 error_pipe[1], std::move(arguments)});
  }
  close(input_pipe[0]);
  close(error_pipe[1]);
  const Deadline deadline;
  WriteAll(input_pipe[1], input, deadline);
  close(input_pipe[1]);
  Outcome outcome;
  outcome.error = ReadAll(error_pipe[0], deadline);
  outcome.exit_code = WaitForExit(pid, deadline);
  close(error_pipe[0]);
  return outcome;
}

}  // namespace rovnice::testing
