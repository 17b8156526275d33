// A pseudo-terminal running rovnice, for tests of what a person at a console sees.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/process.h"

namespace rovnice::testing {

// A pseudo-terminal with echo and output processing off, so the bytes the program writes are the
// bytes the test reads.
class TerminalSession {
 public:
  // Standard error goes to the terminal too, unless a descriptor is given for it; then the
  // program also outlives a hang-up of the terminal, as under nohup.
  explicit TerminalSession(int error = -1) {
    const pid_t test = getpid();
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      DieWithTheTest(test);
      termios settings;
      tcgetattr(0, &settings);
      settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(0, TCSANOW, &settings);
      if (error >= 0) signal(SIGHUP, SIG_IGN);
      ExecRovnice({0, 1, error >= 0 ? error : 2});
    }
  }
  ~TerminalSession() {
    StopIfRunning(pid_);  // a program the test left waiting
    HangUp();
  }

  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Reads until text ends with expected, or gives up after a while.
  std::string ReadUntil(const std::string& expected) {
    std::string text;
    while (!text.ends_with(expected)) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 5000) <= 0) break;
      char chunk[256];
      const ssize_t count = read(master_, chunk, sizeof chunk);
      if (count <= 0) break;
      text.append(chunk, count);
    }
    return text;
  }

  // Whatever the program has written and the test not yet read.  Call it while the program waits
  // for input (WaitingForInput), so that nothing is still on its way.
  std::string ReadPending() {
    std::string text;
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 20) > 0) {
      char chunk[256];
      const ssize_t count = read(master_, chunk, sizeof chunk);
      if (count <= 0) break;
      text.append(chunk, count);
    }
    return text;
  }

  void Type(const std::string& keys) {
    WriteAll(master_, keys);
    typed_ += static_cast<long long>(keys.size());
  }

  // Waits until the program is blocked reading the terminal, having taken all that was typed:
  // what a person sees as the program waiting for them.  False if it exits or never gets there.
  bool WaitingForInput() {
    if (baseline_ < 0) {  // the first wait, before anything was typed: what start-up had read
      if (!WaitUntilReadingInput(pid_, 0)) return false;
      baseline_ = BytesRead(pid_);
    }
    return WaitUntilReadingInput(pid_, baseline_ + typed_);
  }
  pid_t pid() const { return pid_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  long long typed_ = 0;
  long long baseline_ = -1;
};

}  // namespace rovnice::testing
