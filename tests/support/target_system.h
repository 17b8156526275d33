// What the end-to-end tests expect differently of the system the program is built for: the name
// its report gives it and the error codes of the faults they cause.
#pragma once

namespace rovnice::testing {

#if ROVNICE_TARGET_WINDOWS
inline constexpr const char* kModuleName = "rovnice.exe";
inline constexpr const char* kFullDeviceMessage = "I/O error 112";  // ERROR_DISK_FULL
// Windows gives ERROR_NO_DATA (232) for a pipe whose reader is gone; wine, under which these tests
// run, gives ERROR_PIPE_NOT_CONNECTED (233).  So only the message's shape is pinned: a number.
inline constexpr const char* kNoReaderMessage = "I/O error #";
inline constexpr const char* kDirectoryInputMessage = "I/O error 1";  // ERROR_INVALID_FUNCTION
#elif ROVNICE_TARGET_WASI
// WASI's own error numbers, which the runtime (node here) maps the system's to.
inline constexpr const char* kModuleName = "rovnice.wasm";
inline constexpr const char* kFullDeviceMessage = "I/O error 51";  // __WASI_ERRNO_NOSPC
inline constexpr const char* kNoReaderMessage = "I/O error 64";    // __WASI_ERRNO_PIPE
// A directory descriptor comes without the right to read it: __WASI_ERRNO_NOTCAPABLE.
inline constexpr const char* kDirectoryInputMessage = "File access denied";
inline constexpr const char* kUnconnectedSocketMessage = "I/O error 53";  // __WASI_ERRNO_NOTCONN
inline constexpr const char* kFileTooLargeMessage = "I/O error 22";       // __WASI_ERRNO_FBIG
#else
inline constexpr const char* kModuleName = "rovnice";
inline constexpr const char* kFullDeviceMessage = "I/O error 28";      // ENOSPC
inline constexpr const char* kNoReaderMessage = "I/O error 32";        // EPIPE
inline constexpr const char* kDirectoryInputMessage = "I/O error 21";  // EISDIR
inline constexpr const char* kFileTooLargeMessage = "I/O error 27";    // EFBIG
// ENOTCONN: 107 on most Linux architectures, 134 on MIPS; CMake reads it from the target's headers.
#define ROVNICE_STRINGIFY_VALUE(value) #value
#define ROVNICE_MESSAGE_OF(code) "I/O error " ROVNICE_STRINGIFY_VALUE(code)
inline constexpr const char* kUnconnectedSocketMessage =
    ROVNICE_MESSAGE_OF(ROVNICE_TARGET_ENOTCONN);
#endif

}  // namespace rovnice::testing
