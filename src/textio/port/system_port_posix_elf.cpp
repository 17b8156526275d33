// The operating-system layer on POSIX systems whose executables are ELF files linked by a GNU-style
// linker (GNU ld, gold, lld: Linux and most BSDs): file descriptors 0, 1 and 2, errno codes, and
// the linker's __executable_start as the image start.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "textio/port/system_port.h"

// Set by the linker at the first byte of the executable's image.
extern "C" const char __executable_start[];

namespace rovnice {
namespace {

long PosixRead(void*, int stream, std::span<unsigned char> into) {
  for (;;) {
    const ssize_t count = ::read(stream, into.data(), into.size());
    if (count >= 0) return count;
    if (errno != EINTR) return -errno;
  }
}

long PosixWrite(void*, int stream, std::span<const unsigned char> bytes) {
  for (;;) {
    const ssize_t count = ::write(stream, bytes.data(), bytes.size());
    if (count >= 0) return count;
    if (errno != EINTR) return -errno;
  }
}

DeviceKind PosixDeviceKind(void*, int stream) {
  struct stat status;
  if (::fstat(stream, &status) != 0) return DeviceKind::kUnknown;
  if (S_ISCHR(status.st_mode)) return DeviceKind::kCharacterDevice;
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return DeviceKind::kDiskFile;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return DeviceKind::kPipe;
  return DeviceKind::kUnknown;
}

}  // namespace

SystemPort NativePort() {
  // A pipe nobody reads then fails the write with EPIPE instead of raising SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  return {nullptr, PosixRead, PosixWrite, PosixDeviceKind};
}

constexpr int kAccessDenied[] = {EACCES, EPERM};
constinit const SystemErrorCodes kSystemErrorCodes = {
    .broken_pipe = EPIPE,
    .access_denied = kAccessDenied,
    .write_fault = EIO,
};

FileName ExecutableName(const char* argument_zero) {
  return FileNameOf(argument_zero != nullptr ? argument_zero : "rovnice");
}

// An offset into the executable's image, which stays the same wherever the image is loaded.
std::uintptr_t RaiseSiteAddress(const void* return_address, SourcePosition) {
  return reinterpret_cast<std::uintptr_t>(return_address) -
         reinterpret_cast<std::uintptr_t>(__executable_start);
}

}  // namespace rovnice
