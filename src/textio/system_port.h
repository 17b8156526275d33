// The operating-system calls behind the console streams.  The program uses the POSIX ones; tests
// put memory or injected faults behind the same calls.
#pragma once

#include <span>

namespace rovnice {

enum class DeviceKind { kCharacterDevice, kDiskFile, kPipe, kUnknown };

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Each call returns a byte count (0 from read: the stream is exhausted) or a negated system error
// code.  EINTR is never returned: the calls retry it themselves.
struct SystemPort {
  void* context = nullptr;
  long (*read)(void* context, int descriptor, std::span<unsigned char> into) = nullptr;
  long (*write)(void* context, int descriptor, std::span<const unsigned char> bytes) = nullptr;
  DeviceKind (*device_kind)(void* context, int descriptor) = nullptr;
};

SystemPort PosixPort();

}  // namespace rovnice
