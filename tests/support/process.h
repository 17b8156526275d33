// Runs the built rovnice executable with its standard streams wired as a test asks: pipes, files,
// closed descriptors, /dev/full, or a pseudo-terminal.  A program built for another system runs
// under the emulator the build names (qemu-user, or wine for Windows).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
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

inline std::vector<std::string> Words(const char* const* words) {
  std::vector<std::string> list;
  for (const char* const* word = words; *word != nullptr; ++word) list.emplace_back(*word);
  return list;
}

// The command that runs a program built for another processor (empty for a native build), word by
// word: the program under test is then its argument.
inline std::vector<std::string> EmulatorCommand() {
  return Words(kEmulatorWords);
}

// The same for the harness's own fixture, which is built for the machine the tests run on.
inline std::vector<std::string> FixtureEmulatorCommand() {
  return Words(kFixtureEmulatorWords);
}

// The descriptor a child's standard stream is set to (-1 closes it), and its arguments.
struct Wiring {
  int input = -1;
  int output = -1;
  int error = -1;
  std::vector<const char*> arguments = {};
};

// In a child just forked from the test process `test`: the child is killed when the test process
// ends, however it ends.  A test that CTest stops for taking too long, or that someone kills,
// leaves no program of its own running (or spinning) behind it; the setting is kept through exec,
// and so by an emulator's program too.
inline void DieWithTheTest(pid_t test) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != test) _exit(127);  // the test ended before the setting took hold
}

// fork(), the child set to die with the test process.  Call it from the test's main thread: the
// setting follows the thread that forked, not the process.
inline pid_t ForkChild() {
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid == 0) DieWithTheTest(test);
  return pid;
}

// In a child just forked: wires its standard streams, then runs `program` (under the emulator
// words, if any) with the arguments.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& emulator, const char* program,
                                     const Wiring& wiring) {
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
  std::vector<char*> argv;
  for (const std::string& word : emulator) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(program));
  for (const char* argument : wiring.arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// In a child made by ForkChild: runs the program under test.
[[noreturn]] inline void ExecRovnice(const Wiring& wiring) {
  ExecProgram(EmulatorCommand(), ExecutablePath(), wiring);
}

// How long one run of the program may take, its input written, its output read and its exit
// waited for, under the slowest way it runs here (qemu-user, wine or node on a loaded machine).  A
// run that takes longer has hung: it is killed and the test fails, saying at which step.
inline constexpr std::chrono::seconds kRunLimit{20};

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
    const pid_t pid = ForkChild();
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
inline std::string Printable(std::string_view bytes) {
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

// Bytes a failure shows, all of them or, past `limit`, their start and how many there are: an
// input of a mebibyte is named by its first bytes.
inline std::string Shown(std::string_view bytes, std::size_t limit = 64) {
  if (bytes.size() <= limit) return Printable(bytes);
  return Printable(bytes.substr(0, limit)) + "... (" + std::to_string(bytes.size()) + " bytes)";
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
// program itself gets the default action back in ExecProgram.  The writes never block: a program
// that stops taking its input fails the test at the deadline, not at some later limit around it.
inline void WriteAll(int descriptor, std::string_view bytes, Deadline deadline = Deadline()) {
  signal(SIGPIPE, SIG_IGN);
  const int flags = fcntl(descriptor, F_GETFL);
  fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  while (done < bytes.size()) {
    pollfd ready{descriptor, POLLOUT, 0};
    if (poll(&ready, 1, deadline.LeftMs()) == 0) {
      ADD_FAILURE() << "the program had taken " << done << " of " << bytes.size()
                    << " bytes of input " << Shown(bytes) << ", and no more within "
                    << deadline.Seconds() << " s of its start";
      break;
    }
    const ssize_t count = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (count <= 0) break;
    done += count;
  }
  fcntl(descriptor, F_SETFL, flags);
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

// The test's ends of one run's streams: where its input is written (closed once written), and the
// pipes its standard output and standard error are read from; -1 for each the test does not hold.
struct RunEnds {
  int input = -1;
  int output = -1;
  int error = -1;
};

// Feeds the child its input and reads what it writes, both at once (a program may write before it
// has read all its input, or stop reading), until its pipes have ended and it has exited; returns
// what it wrote and its exit code (128 + the signal's number when a signal ended it).  The test's
// ends are closed.  A run that outlives the deadline is killed, and the test fails once, naming the
// input, what the run was still doing, how much of its input it had taken and what it had written;
// its exit code is then -1.
inline Outcome FinishRun(pid_t pid, std::string_view input, RunEnds ends,
                         Deadline deadline = Deadline()) {
  signal(SIGPIPE, SIG_IGN);
  Outcome outcome{-1, "", ""};
  std::size_t taken = 0;
  int* const descriptors[] = {&ends.input, &ends.output, &ends.error};
  for (int* descriptor : descriptors) {
    if (*descriptor >= 0) fcntl(*descriptor, F_SETFL, fcntl(*descriptor, F_GETFL) | O_NONBLOCK);
  }
  const auto end = [](int& descriptor) {
    close(descriptor);
    descriptor = -1;
  };
  // Reads what is there; false once the stream has ended.
  const auto take = [](int descriptor, std::string& text) {
    char chunk[4096];
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count > 0) text.append(chunk, count);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR));
  };
  if (ends.input >= 0 && input.empty()) end(ends.input);
  bool exited = false;
  while (!deadline.Passed()) {
    pollfd ready[3];
    int count = 0;
    if (ends.input >= 0) ready[count++] = {ends.input, POLLOUT, 0};
    if (ends.output >= 0) ready[count++] = {ends.output, POLLIN, 0};
    if (ends.error >= 0) ready[count++] = {ends.error, POLLIN, 0};
    if (count == 0) {  // the streams have ended: the exit is all that is left
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (poll(ready, count, deadline.LeftMs()) <= 0) continue;
    for (int i = 0; i < count; ++i) {
      if (ready[i].revents == 0) continue;
      if (ready[i].fd == ends.input) {
        const ssize_t written = write(ends.input, input.data() + taken, input.size() - taken);
        if (written > 0) taken += static_cast<std::size_t>(written);
        const bool again = written < 0 && (errno == EAGAIN || errno == EINTR);
        if (taken == input.size() || (written <= 0 && !again))
          end(ends.input);  // done, or no reader
      } else if (ready[i].fd == ends.output) {
        if (!take(ends.output, outcome.output)) end(ends.output);
      } else if (!take(ends.error, outcome.error)) {
        end(ends.error);
      }
    }
  }
  if (!exited) {
    std::string doing;
    if (ends.input >= 0) doing += ", still writing its input";
    if (ends.output >= 0) doing += ", its standard output not ended";
    if (ends.error >= 0) doing += ", its standard error not ended";
    if (doing.empty()) doing = ", its streams ended but the program still running";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // What it wrote before it was killed, as far as it is there to read now.
    const auto drain = [](int descriptor, std::string& text) {
      char chunk[4096];
      for (ssize_t count; descriptor >= 0 && (count = read(descriptor, chunk, sizeof chunk)) > 0;)
        text.append(chunk, count);
    };
    drain(ends.output, outcome.output);
    drain(ends.error, outcome.error);
    ADD_FAILURE() << "the run on the input " << Shown(input) << " had not ended within "
                  << deadline.Seconds() << " s of its start" << doing
                  << ": it was killed.  It had taken " << taken << " of " << input.size()
                  << " bytes of its input, and written on standard output "
                  << Shown(outcome.output, 4096) << " and on standard error "
                  << Shown(outcome.error, 4096);
  }
  for (int* descriptor : descriptors) {
    if (*descriptor >= 0) end(*descriptor);
  }
  return outcome;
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
  const pid_t pid = ForkChild();
  if (pid == 0) {
    if (before_exec) before_exec();
    ExecRovnice({standard_input == kPipedInput ? input_pipe[0] : standard_input, output,
                 error_pipe[1], std::move(arguments)});
  }
  close(input_pipe[0]);
  close(error_pipe[1]);
  return FinishRun(pid, standard_input == kPipedInput ? input : "",
                   {input_pipe[1], -1, error_pipe[0]});
}

}  // namespace rovnice::testing
