// The operating-system layer on Windows: the standard handles and GetLastError codes.  Bytes pass
// as they are: nothing is translated on output or converted on input, and the console's modes and
// code page are left as the user set them.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "textio/port/system_port.h"

namespace rovnice {
namespace {

// The handle of a standard stream, or nullptr where the process has none.
HANDLE StandardHandle(int stream) {
  constexpr DWORD kHandleIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  if (stream < kStandardInput || stream > kStandardError) return nullptr;
  const HANDLE handle = ::GetStdHandle(kHandleIds[stream]);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

long LastError() {
  return -static_cast<long>(::GetLastError());
}

// The streams move at most a buffer at a time, far below what one call can take.
DWORD CallSize(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
}

long WindowsRead(void*, int stream, std::span<unsigned char> into) {
  DWORD count = 0;
  if (!::ReadFile(StandardHandle(stream), into.data(), CallSize(into.size()), &count, nullptr))
    return LastError();
  return static_cast<long>(count);
}

long WindowsWrite(void*, int stream, std::span<const unsigned char> bytes) {
  DWORD count = 0;
  if (!::WriteFile(StandardHandle(stream), bytes.data(), CallSize(bytes.size()), &count, nullptr))
    return LastError();
  return static_cast<long>(count);
}

DeviceKind WindowsDeviceKind(void*, int stream) {
  const HANDLE handle = StandardHandle(stream);
  if (handle == nullptr) return DeviceKind::kUnknown;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return DeviceKind::kCharacterDevice;
    case FILE_TYPE_DISK:
      return DeviceKind::kDiskFile;
    case FILE_TYPE_PIPE:
      return DeviceKind::kPipe;
    default:
      return DeviceKind::kUnknown;
  }
}

}  // namespace

SystemPort NativePort() {
  return {nullptr, WindowsRead, WindowsWrite, WindowsDeviceKind};
}

constexpr int kAccessDenied[] = {ERROR_ACCESS_DENIED};  // one code for all refusals
constinit const SystemErrorCodes kSystemErrorCodes = {
    .broken_pipe = ERROR_BROKEN_PIPE,
    .access_denied = kAccessDenied,
    .write_fault = ERROR_WRITE_FAULT,
};

FileName ExecutableName(const char*) {
  // The module's own path, whatever name the caller started it under; long paths included.
  constexpr std::string_view kFallback = "rovnice.exe";
  static constexpr DWORD kLongestPath = 32768;
  std::array<wchar_t, kLongestPath> path;
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), kLongestPath);
  if (length == 0 || length >= kLongestPath) return FileName(kFallback);
  std::wstring_view name(path.data(), length);
  const std::size_t separator = name.find_last_of(L"\\/");
  if (separator != std::wstring_view::npos) name.remove_prefix(separator + 1);
  // The report is written in the console's OEM code page; a character it lacks becomes a
  // look-alike ("Ř" becomes "R") or "?".
  std::array<char, kLongestFileName * 4> bytes;
  const int size =
      ::WideCharToMultiByte(CP_OEMCP, 0, name.data(), static_cast<int>(name.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr);
  if (size <= 0) return FileName(kFallback);
  return FileName(std::string_view(bytes.data(), static_cast<std::size_t>(size)));
}

// An offset into the executable's image, which stays the same wherever the image is loaded.
std::uintptr_t RaiseSiteAddress(const void* return_address, SourcePosition) {
  return reinterpret_cast<std::uintptr_t>(return_address) -
         reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
}

}  // namespace rovnice
