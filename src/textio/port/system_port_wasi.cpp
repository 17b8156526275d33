// The operating-system layer for WebAssembly programs on WASI (preview 1), run by node, wasmtime,
// wasmer or any other runtime: descriptors 0, 1 and 2 through WASI's own calls, WASI's own error
// numbers, and raise sites named by their source file and line, since wasm code has no address in
// memory.  Also the area where the web page puts the program's stack aside while a read waits.
#include <wasi/api.h>

#include <cstddef>
#include <string_view>

#include "textio/port/system_port.h"

namespace rovnice {
namespace {

long WasiRead(void*, int stream, std::span<unsigned char> into) {
  const __wasi_iovec_t vector{into.data(), into.size()};
  for (;;) {
    __wasi_size_t count = 0;
    const __wasi_errno_t error = __wasi_fd_read(stream, &vector, 1, &count);
    if (error == __WASI_ERRNO_SUCCESS) return static_cast<long>(count);
    if (error != __WASI_ERRNO_INTR) return -static_cast<long>(error);
  }
}

long WasiWrite(void*, int stream, std::span<const unsigned char> bytes) {
  const __wasi_ciovec_t vector{bytes.data(), bytes.size()};
  for (;;) {
    __wasi_size_t count = 0;
    const __wasi_errno_t error = __wasi_fd_write(stream, &vector, 1, &count);
    if (error == __WASI_ERRNO_SUCCESS) return static_cast<long>(count);
    if (error != __WASI_ERRNO_INTR) return -static_cast<long>(error);
  }
}

// A runtime shows a terminal as a character device, a file as a regular file and a pipe as a
// socket stream.
DeviceKind WasiDeviceKind(void*, int stream) {
  __wasi_fdstat_t status;
  if (__wasi_fd_fdstat_get(stream, &status) != __WASI_ERRNO_SUCCESS) return DeviceKind::kUnknown;
  switch (status.fs_filetype) {
    case __WASI_FILETYPE_CHARACTER_DEVICE:
      return DeviceKind::kCharacterDevice;
    case __WASI_FILETYPE_REGULAR_FILE:
      return DeviceKind::kDiskFile;
    case __WASI_FILETYPE_SOCKET_STREAM:
      return DeviceKind::kPipe;
    default:
      return DeviceKind::kUnknown;
  }
}

// FNV-1a: a fixed, portable hash of a file name.
constexpr std::uint32_t HashOf(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// While a read waits in the web page, Binaryen's asyncify puts the program's stack aside in memory
// and takes it back when the read is answered (web/suspend.js).  This is that memory: the program's
// own, so that nothing else, the C library's heap least of all, is ever placed over it.  A wait
// puts a few hundred bytes here; one that needs more than the area ends the run, saying so.
constexpr std::size_t kSuspendAreaBytes = 16 * 1024;
alignas(16) constinit unsigned char suspend_area[kSuspendAreaBytes] = {};

}  // namespace

// The area's start and size, for the page.  Every build for WASI has them: the page's module is the
// released one, transformed.
extern "C" __attribute__((export_name("suspend_area_start"))) unsigned char* SuspendAreaStart() {
  return suspend_area;
}
extern "C" __attribute__((export_name("suspend_area_bytes"))) std::size_t SuspendAreaBytes() {
  return kSuspendAreaBytes;
}

SystemPort NativePort() {
  return {nullptr, WasiRead, WasiWrite, WasiDeviceKind};  // WASI has no signals to ignore
}

// NOTCAPABLE: a right the runtime did not give the descriptor, such as reading a directory.
constexpr int kAccessDenied[] = {__WASI_ERRNO_ACCES, __WASI_ERRNO_PERM, __WASI_ERRNO_NOTCAPABLE};
constinit const SystemErrorCodes kSystemErrorCodes = {
    .broken_pipe = __WASI_ERRNO_PIPE,
    .access_denied = kAccessDenied,
    .write_fault = __WASI_ERRNO_IO,
};

// The runtime passes the module's path as the first argument.
FileName ExecutableName(const char* argument_zero) {
  return FileNameOf(argument_zero != nullptr ? argument_zero : "rovnice.wasm");
}

// The high 16 bits from the source file's name (as the build records it, without the build's own
// folders), the low 16 bits its line.
std::uintptr_t RaiseSiteAddress(const void*, SourcePosition site) {
  return (HashOf(site.file) & 0xFFFF'0000u) | (site.line & 0xFFFFu);
}

}  // namespace rovnice
