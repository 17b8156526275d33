/*
 * Puts read, write and fstat behind the function pointers of a SystemPort, turning errno into a
 * negated return value so that a caller sees a single signed number. Nothing is kept between
 * calls; the context argument is null and ignored.
 */
#include "textio/system_port.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rovnice {
namespace {

long PosixRead(void*, int descriptor, std::span<unsigned char> into) {
  for (;;) {
    const ssize_t count = ::read(descriptor, into.data(), into.size());
    if (count >= 0) return count;
    if (errno != EINTR) return -errno;
  }
}

long PosixWrite(void*, int descriptor, std::span<const unsigned char> bytes) {
  for (;;) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count >= 0) return count;
    if (errno != EINTR) return -errno;
  }
}

DeviceKind PosixDeviceKind(void*, int descriptor) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0) return DeviceKind::kUnknown;
  if (S_ISCHR(status.st_mode)) return DeviceKind::kCharacterDevice;
  // Block devices count as disk files and, below, sockets as pipes; other types stay unknown.
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return DeviceKind::kDiskFile;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return DeviceKind::kPipe;
  return DeviceKind::kUnknown;
}

}  // namespace

SystemPort PosixPort() {
  return {nullptr, PosixRead, PosixWrite, PosixDeviceKind};
}

}  // namespace rovnice
