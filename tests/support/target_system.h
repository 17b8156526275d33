// What the end-to-end tests expect differently of the system the program is built for: the name
// its report gives it and the error codes of the faults they cause.
#pragma once

namespace rovnice::testing {

#if ROVNICE_TARGET_WINDOWS
inline constexpr const char* kModuleName = "rovnice.exe";
inline constexpr const char* kFullDeviceMessage = "I/O error 112";  // ERROR_DISK_FULL
// Windows gives ERROR_NO_DATA (232) for a pipe whose reader is gone; wine, under which these tests
// run, gives ERROR_PIPE_NOT_CONNECTED (233).  So only the message's shape is pinned.
inline constexpr const char* kNoReaderMessage = "I/O error [0-9]+";
inline constexpr const char* kDirectoryInputMessage = "I/O error 1";  // ERROR_INVALID_FUNCTION
#else
inline constexpr const char* kModuleName = "rovnice";
inline constexpr const char* kFullDeviceMessage = "I/O error 28";      // ENOSPC
inline constexpr const char* kNoReaderMessage = "I/O error 32";        // EPIPE
inline constexpr const char* kDirectoryInputMessage = "I/O error 21";  // EISDIR
// ENOTCONN: 107 on most Linux architectures, 134 on MIPS; CMake reads it from the target's headers.
#define ROVNICE_STRINGIFY_VALUE(value) #value
#define ROVNICE_MESSAGE_OF(code) "I/O error " ROVNICE_STRINGIFY_VALUE(code)
inline constexpr const char* kUnconnectedSocketMessage =
    ROVNICE_MESSAGE_OF(ROVNICE_TARGET_ENOTCONN);
#endif

}  // namespace rovnice::testing
