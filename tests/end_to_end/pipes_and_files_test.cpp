// The built executable, byte for byte: standard output, standard error and the exit code, with
// its streams on pipes and files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "support/process.h"
#include "support/run_cases.h"
#include "tables/hard_cases.h"

namespace rovnice::testing {
namespace {

enum class Kind { kPipe, kFile };

// Runs rovnice on input with standard input and output of the given kinds.
Outcome RunRovnice(const std::string& input, Kind input_kind = Kind::kPipe,
                   Kind output_kind = Kind::kPipe) {
  int input_pipe[2] = {-1, -1};
  int output_pipe[2] = {-1, -1};
  int error_pipe[2];
  Wiring wiring;
  if (input_kind == Kind::kPipe) {
    OpenPipe(input_pipe);
    wiring.input = input_pipe[0];
  } else {
    wiring.input = TemporaryFile(input);
  }
  if (output_kind == Kind::kPipe) {
    OpenPipe(output_pipe);
    wiring.output = output_pipe[1];
  } else {
    wiring.output = TemporaryFile("");
  }
  OpenPipe(error_pipe);
  wiring.error = error_pipe[1];

  const pid_t pid = ForkChild();
  if (pid == 0) ExecRovnice(wiring);
  close(wiring.error);
  if (input_kind == Kind::kPipe) close(input_pipe[0]);
  if (output_kind == Kind::kPipe) close(output_pipe[1]);
  Outcome outcome = FinishRun(pid, input_kind == Kind::kPipe ? input : "",
                              {input_pipe[1], output_pipe[0], error_pipe[0]});
  if (input_kind == Kind::kFile) close(wiring.input);
  if (output_kind == Kind::kFile) {
    lseek(wiring.output, 0, SEEK_SET);
    outcome.output = ReadAll(wiring.output);
    close(wiring.output);
  }
  return outcome;
}

TEST(EndToEnd, SolvesOnPipesAndFiles) {
  for (const Kind input_kind : {Kind::kPipe, Kind::kFile}) {
    for (const Kind output_kind : {Kind::kPipe, Kind::kFile}) {
      for (const SolvedRun& c : kSolvedRuns) {
        const Outcome outcome = RunRovnice(c.input, input_kind, output_kind);
        EXPECT_EQ(outcome.exit_code, 0) << c.input;
        EXPECT_EQ(outcome.output, std::string("Zadej a,b: ") + c.line + "\r\n") << c.input;
        EXPECT_EQ(outcome.error, "") << c.input;
      }
    }
  }
}

// Runs whose line changes if the built program kept extended bits in a double it stores, as an
// optimiser may where doubles live in x87 registers (i386).
TEST(EndToEnd, RoundsEachStoredDoubleWhereItIsStored) {
  for (const StoreSensitiveRun& c : kStoreSensitiveRuns) {
    const Outcome outcome = RunRovnice(c.input);
    EXPECT_EQ(outcome.exit_code, 0) << c.input;
    EXPECT_EQ(outcome.output, std::string("Zadej a,b: ") + c.line + "\r\n") << c.why;
  }
}

TEST(EndToEnd, FailureReports) {
  for (const Kind output_kind : {Kind::kPipe, Kind::kFile}) {
    for (const FailedRun& c : kFailedRuns) {
      const Outcome outcome = RunRovnice(c.input, Kind::kPipe, output_kind);
      EXPECT_EQ(outcome.output, c.output) << c.input;
      ExpectReport(outcome, c.kind, c.message);
    }
  }
}

TEST(EndToEnd, LeavesTheRestOfASharedInputFileAtAChunkBoundary) {
  const std::string input = "3 4\n\n" + std::string(300, 'z');
  const int file = TemporaryFile(input);
  int error_pipe[2];
  OpenPipe(error_pipe);
  const int output = TemporaryFile("");
  const pid_t pid = ForkChild();
  if (pid == 0) ExecRovnice({file, output, error_pipe[1]});
  close(error_pipe[1]);
  EXPECT_EQ(WaitForExit(pid), 0);
  EXPECT_EQ(lseek(file, 0, SEEK_CUR), 128);  // the one chunk it needed
  close(file);
  close(output);
  close(error_pipe[0]);
}

// The report's address is where the failure was raised, as an offset into the executable's image:
// the same in every run, wherever the system loads the image, and inside the file.  A WebAssembly
// program's code has no address: there the number names the raise site by source file and line.
// Either way three raise sites give three addresses.
TEST(EndToEnd, ReportAddressIsTheSameOffsetIntoTheImageInEveryRun) {
  struct stat file;
  ASSERT_EQ(stat(ExecutablePath(), &file), 0);
  std::set<std::string> sites;
  for (const char* input : {"3,4\n", "1e400 1\n", "1e-310 1\n"}) {
    std::string first;
    for (int run = 0; run < 3; ++run) {
      const Outcome outcome = RunRovnice(input);
      const std::optional<ReportParts> report = ReadReport(outcome.error);
      ASSERT_TRUE(report.has_value()) << outcome.error;
      const std::string address(report->address);
      const unsigned long offset = std::stoul(address, nullptr, 16);
      EXPECT_GT(offset, 0u) << input;
      if (!ROVNICE_TARGET_WASI) {
        EXPECT_LT(offset, static_cast<unsigned long>(file.st_size)) << input;
      }
      if (run == 0) first = address;
      EXPECT_EQ(address, first) << input << ", run " << run;
    }
    sites.insert(first);
  }
  EXPECT_EQ(sites.size(), 3u) << "the check point, the store of a and the quotient's store";
}

// True where the program under test is a position-independent ELF executable run natively, whose
// image the system may load anywhere.
bool ImageCanMove() {
  if (!EmulatorCommand().empty()) return false;
  std::ifstream file(ExecutablePath(), std::ios::binary);
  unsigned char header[18] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  constexpr unsigned char kElf[] = {0x7F, 'E', 'L', 'F'};
  const bool little_endian = header[5] == 1;
  const int type = little_endian ? header[16] | header[17] << 8 : header[16] << 8 | header[17];
  return std::equal(std::begin(kElf), std::end(kElf), header) && type == 3;  // ET_DYN
}

// Where the running program's image starts, from the first mapping of its file.
unsigned long ImageBase(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  const std::string name = std::filesystem::canonical(ExecutablePath()).string();
  while (std::getline(maps, line)) {
    if (line.ends_with(" " + name)) return std::stoul(line, nullptr, 16);
  }
  return 0;
}

TEST(EndToEnd, ImageMovesFromRunToRunButTheReportAddressStays) {
  if (!ImageCanMove()) GTEST_SKIP() << "the image of this build's program does not move";
  std::set<unsigned long> bases;
  std::set<std::string> reports;
  for (int run = 0; run < 4; ++run) {
    int input_pipe[2];
    int error_pipe[2];
    OpenPipe(input_pipe);
    OpenPipe(error_pipe);
    const int output = TemporaryFile("");
    const pid_t pid = ForkChild();
    if (pid == 0) ExecRovnice({input_pipe[0], output, error_pipe[1]});
    close(input_pipe[0]);
    close(error_pipe[1]);
    ASSERT_TRUE(WaitUntilReadingInput(pid, 0));
    bases.insert(ImageBase(pid));
    WriteAll(input_pipe[1], "3,4\n");
    close(input_pipe[1]);
    reports.insert(ReadAll(error_pipe[0]));
    EXPECT_EQ(WaitForExit(pid), 1);
    close(error_pipe[0]);
    close(output);
  }
  EXPECT_EQ(bases.count(0), 0u);
  EXPECT_GE(bases.size(), 2u) << "the image was loaded at the same address every time";
  EXPECT_EQ(reports.size(), 1u) << "the report changed with the image's address";
}

TEST(EndToEnd, ArgumentsAreIgnored) {
  const std::vector<const char*> arguments = {"--help", "-x", "7"};
  const int output = TemporaryFile("");
  const Outcome outcome = RunWired("3 4\n\n", output, kPipedInput, {}, arguments);
  lseek(output, 0, SEEK_SET);
  EXPECT_EQ(ReadAll(output), "Zadej a,b: x =  -1.33\r\n");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.error, "");
  close(output);
  // The report still names the executable, not an argument.
  const int other = TemporaryFile("");
  ExpectReport(RunWired("3,4\n", other, kPipedInput, {}, arguments), "EInOutError",
               "Invalid numeric input");
  close(other);
}

}  // namespace
}  // namespace rovnice::testing
