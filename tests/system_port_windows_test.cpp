// The Windows layer in this process: the standard handles swapped for pipes, files, devices and
// missing or invalid handles, and what the console and the failure kinds make of each.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/failure_capture.h"
#include "support/output_shapes.h"
#include "textio/console.h"
#include "textio/failure.h"
#include "textio/port/system_port.h"

namespace rovnice {
namespace {

// Sets the standard handles for one test and puts the process's own back afterwards.
class WindowsPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_input_ = ::GetStdHandle(STD_INPUT_HANDLE);
    saved_output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
  }
  void TearDown() override {
    ::SetStdHandle(STD_INPUT_HANDLE, saved_input_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    for (const HANDLE handle : opened_) ::CloseHandle(handle);
  }

  HANDLE Keep(HANDLE handle) {
    opened_.push_back(handle);
    return handle;
  }

  // A pipe: {read end, write end}.
  std::pair<HANDLE, HANDLE> Pipe() {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    EXPECT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
    return {read_end, write_end};
  }

  // A new temporary file, deleted when closed, open for the given access.
  HANDLE TemporaryFile(DWORD access) {
    wchar_t directory[MAX_PATH];
    wchar_t name[MAX_PATH];
    ::GetTempPathW(MAX_PATH, directory);
    ::GetTempFileNameW(directory, L"rov", 0, name);
    return Keep(::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  }

  static void WriteAll(HANDLE handle, std::string_view bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
  }

  static std::string ReadAvailable(HANDLE handle) {
    char bytes[512];
    DWORD count = 0;
    if (!::ReadFile(handle, bytes, sizeof bytes, &count, nullptr)) return "";
    return std::string(bytes, count);
  }

  static Console NativeConsole() {
    Console console;
    console.port = NativePort();
    return console;
  }

  static std::string MessageOf(int code) { return std::string(InOutFailure(code).message.View()); }

  SystemPort port_ = NativePort();
  Console console_ = NativeConsole();

 private:
  HANDLE saved_input_ = nullptr;
  HANDLE saved_output_ = nullptr;
  std::vector<HANDLE> opened_;
};

TEST_F(WindowsPortTest, DeviceKindOfStandardOutput) {
  const auto [pipe_read, pipe_write] = Pipe();
  Keep(pipe_read);
  Keep(pipe_write);
  const HANDLE device = Keep(
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  const HANDLE file = TemporaryFile(GENERIC_WRITE);
  // Made last, so that no handle opened here takes its number again.
  HANDLE closed = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), pipe_write, ::GetCurrentProcess(), &closed, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  ::CloseHandle(closed);
  const struct {
    const char* name;
    HANDLE handle;
    DeviceKind kind;
  } kCases[] = {
      {"disk file", file, DeviceKind::kDiskFile},
      {"pipe", pipe_write, DeviceKind::kPipe},
      {"character device", device, DeviceKind::kCharacterDevice},
      {"no handle", nullptr, DeviceKind::kUnknown},
      {"invalid handle value", INVALID_HANDLE_VALUE, DeviceKind::kUnknown},
      {"closed handle", closed, DeviceKind::kUnknown},
  };
  for (const auto& c : kCases) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, c.handle);
    EXPECT_EQ(port_.device_kind(port_.context, kStandardOutput), c.kind) << c.name;
  }
}

TEST_F(WindowsPortTest, MissingOutputFailsToOpenWith105) {
  ::SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  WriteText(console_, "Zadej a,b: ");
  EndWriteOperation(console_);
  EXPECT_EQ(console_.pending_result, kCannotOpenOutput);
}

TEST_F(WindowsPortTest, BytesPassUntranslatedBothWays) {
  const std::string bytes = "3\r\n4\n\x1a\r\r\n\x7f\xff";
  const auto [out_read, out_write] = Pipe();
  Keep(out_read);
  Keep(out_write);
  ::SetStdHandle(STD_OUTPUT_HANDLE, out_write);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(port_.write(port_.context, kStandardOutput, {data, bytes.size()}),
            static_cast<long>(bytes.size()));
  EXPECT_EQ(ReadAvailable(out_read), bytes);

  const auto [in_read, in_write] = Pipe();
  Keep(in_read);
  Keep(in_write);
  WriteAll(in_write, bytes);
  ::SetStdHandle(STD_INPUT_HANDLE, in_read);
  std::array<unsigned char, 128> into{};
  const long count = port_.read(port_.context, kStandardInput, into);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(into.data()), count), bytes);
}

TEST_F(WindowsPortTest, PipeWhoseWriterIsGoneIsEndOfInput) {
  const auto [read_end, write_end] = Pipe();
  Keep(read_end);
  WriteAll(write_end, "3 4");
  ::CloseHandle(write_end);
  ::SetStdHandle(STD_INPUT_HANDLE, read_end);
  std::array<unsigned char, 128> into{};
  EXPECT_EQ(port_.read(port_.context, kStandardInput, into), 3);
  EXPECT_EQ(port_.read(port_.context, kStandardInput, into), -kSystemErrorCodes.broken_pipe);

  // The console reads the numbers, then end of input: no error, and the pipe is not asked again.
  Console console = NativeConsole();
  const auto [again_read, again_write] = Pipe();
  Keep(again_read);
  WriteAll(again_write, "3 4");
  ::CloseHandle(again_write);
  ::SetStdHandle(STD_INPUT_HANDLE, again_read);
  EXPECT_EQ(ToDouble(ReadReal(console)), 3.0);
  EXPECT_EQ(ToDouble(ReadReal(console)), 4.0);
  EXPECT_EQ(ToDouble(ReadReal(console)), 0.0);
  SkipLine(console);
  EXPECT_EQ(console.pending_result, 0);
  EXPECT_TRUE(console.input.exhausted);
}

TEST_F(WindowsPortTest, MissingInputIsAnInvalidHandle) {
  ::SetStdHandle(STD_INPUT_HANDLE, nullptr);
  EXPECT_EQ(ToDouble(ReadReal(console_)), 0.0);
  EXPECT_EQ(console_.pending_result, ERROR_INVALID_HANDLE);
  EXPECT_EQ(MessageOf(ERROR_INVALID_HANDLE), "I/O error 6");
}

TEST_F(WindowsPortTest, WriteFailuresKeepWindowsCodes) {
  // A file open for reading only: access denied.
  ::SetStdHandle(STD_OUTPUT_HANDLE, TemporaryFile(GENERIC_READ));
  WriteText(console_, "x");
  Flush(console_);
  EXPECT_EQ(console_.pending_result, ERROR_ACCESS_DENIED);
  EXPECT_EQ(MessageOf(console_.pending_result), "File access denied");

  // A pipe whose reader is gone: ERROR_NO_DATA (232) on Windows, another code under wine; either
  // is reported by its number.
  console_ = NativeConsole();
  const auto [read_end, write_end] = Pipe();
  Keep(write_end);
  ::CloseHandle(read_end);
  ::SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  WriteText(console_, "x");
  Flush(console_);
  const int code = console_.pending_result;
  EXPECT_GT(code, 0);
  EXPECT_EQ(std::ranges::find(kSystemErrorCodes.access_denied, code),
            kSystemErrorCodes.access_denied.end());
  EXPECT_EQ(MessageOf(code), "I/O error " + std::to_string(code));
}

TEST_F(WindowsPortTest, AccessDeniedIsTheOnlyCodeWithAText) {
  const struct {
    int code;
    const char* message;
  } kCases[] = {{ERROR_ACCESS_DENIED, "File access denied"},
                {ERROR_DISK_FULL, "I/O error 112"},
                {ERROR_NO_DATA, "I/O error 232"},
                {ERROR_WRITE_FAULT, "I/O error 29"},
                {13, "I/O error 13"}};  // EACCES's number means nothing here
  for (const auto& c : kCases) EXPECT_EQ(MessageOf(c.code), c.message) << c.code;
}

TEST(WindowsProcess, ModuleIsTheExecutablesOwnFileName) {
  // Whatever the caller passed as the program's name.
  EXPECT_EQ(ExecutableName("C:\\elsewhere\\other.exe").View(), "rovnice_unit_tests.exe");
  EXPECT_EQ(ExecutableName(nullptr).View(), "rovnice_unit_tests.exe");
}

TEST(WindowsProcess, FailureAddressesLieInsideTheImage) {
  const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const std::optional<Failure> failure = testing::CatchFailure([] { RaiseOverflow(); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_GT(failure->address, 0u);
  EXPECT_LT(failure->address, headers->OptionalHeader.SizeOfImage);
}

// The built rovnice.exe: two directories up from this test's own executable.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH * 4, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  for (int level = 0; level < 2; ++level) path.resize(path.find_last_of(L"\\/"));
  return path + L"\\rovnice.exe";
}

struct ProcessOutcome {
  DWORD exit_code = 0;
  std::string error;
};

// Runs the program at path on "3 4" with no standard output handle at all, as a parent process
// can leave it, and standard error on a pipe.
ProcessOutcome RunWithoutStandardOutput(const std::wstring& path) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE input_read, input_write, error_read, error_write;
  ProcessOutcome outcome;
  if (!::CreatePipe(&input_read, &input_write, &inheritable, 0)) return outcome;
  if (!::CreatePipe(&error_read, &error_write, &inheritable, 0)) return outcome;
  ::SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(error_read, HANDLE_FLAG_INHERIT, 0);
  DWORD written = 0;
  ::WriteFile(input_write, "3 4\r\n\r\n", 8, &written, nullptr);
  ::CloseHandle(input_write);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_read;
  startup.hStdOutput = nullptr;
  startup.hStdError = error_write;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
  EXPECT_TRUE(started) << ::GetLastError();
  ::CloseHandle(input_read);
  ::CloseHandle(error_write);
  if (started) {
    char bytes[256];
    DWORD count = 0;
    while (::ReadFile(error_read, bytes, sizeof bytes, &count, nullptr) && count > 0)
      outcome.error.append(bytes, count);
    ::WaitForSingleObject(process.hProcess, 20000);
    ::GetExitCodeProcess(process.hProcess, &outcome.exit_code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(error_read);
  return outcome;
}

// The prompt cannot be written, and the report says so.
TEST(WindowsProcess, ProgramWithoutAStandardOutputHandleFailsWith105) {
  const ProcessOutcome outcome = RunWithoutStandardOutput(ProgramPath());
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_TRUE(testing::IsReport(outcome.error, "EInOutError", "I/O error 105", "rovnice.exe"))
      << outcome.error;
}

// A copy named with letters beyond ASCII is reported under its name in the console's OEM code
// page, with look-alikes where the code page lacks a letter.
TEST(WindowsProcess, ModuleNameIsWrittenInTheOemCodePage) {
  // "Řešení.exe" in code pages 437 and 850: Ř and š have look-alikes, í is 0xA1 in both.
  if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) {
    GTEST_SKIP() << "the expected bytes are known for code pages 437 and 850; this is "
                 << ::GetOEMCP();
  }
  std::wstring directory(MAX_PATH + 1, L'\0');
  directory.resize(::GetTempPathW(static_cast<DWORD>(directory.size()), directory.data()));
  const std::wstring copy = directory + L"\u0158e\u0161en\u00ED.exe";
  ASSERT_TRUE(::CopyFileW(ProgramPath().c_str(), copy.c_str(), FALSE)) << ::GetLastError();
  const ProcessOutcome outcome = RunWithoutStandardOutput(copy);
  ::DeleteFileW(copy.c_str());
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_TRUE(outcome.error.starts_with("Exception EInOutError in module Resen\xA1.exe at "))
      << outcome.error;
}

}  // namespace
}  // namespace rovnice
