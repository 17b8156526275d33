// What the program asks of the operating system and the compiler: the standard streams and their
// device kinds, the error codes it gives a meaning of their own, the executable's file name, and
// where in its image a failure was raised.  Each platform has one source file defining these
// (system_port_<platform>.cpp, chosen by CMake); tests put memory or injected faults behind the
// stream calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "textio/fixed_text.h"

namespace rovnice {

enum class DeviceKind { kCharacterDevice, kDiskFile, kPipe, kUnknown };

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Each call returns a byte count (0 from read: the stream is exhausted) or a negated system error
// code.  An interrupted call is never reported: the calls retry it themselves.
struct SystemPort {
  void* context = nullptr;
  long (*read)(void* context, int stream, std::span<unsigned char> into) = nullptr;
  long (*write)(void* context, int stream, std::span<const unsigned char> bytes) = nullptr;
  DeviceKind (*device_kind)(void* context, int stream) = nullptr;
};

// The process's own standard streams.  Where a write to a pipe nobody reads would end the process
// with a signal, the signal is ignored first, so that the write fails and is reported like any
// other failed write.
SystemPort NativePort();

// The system error codes with a meaning of their own, as this platform numbers them.
struct SystemErrorCodes {
  int broken_pipe;                     // a read failing with it is end of input
  std::span<const int> access_denied;  // every code reported as "File access denied"
  int write_fault;                     // stored for a write that accepted no byte at all
};
extern const SystemErrorCodes kSystemErrorCodes;

// The executable's file name without its directory, in the console's code page; a longer name is
// cut to the longest a file name can be.
inline constexpr std::size_t kLongestFileName = 255;
using FileName = FixedText<kLongestFileName>;
FileName ExecutableName(const char* argument_zero);
// The last part of a path whose folders end in "/".
inline FileName FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return FileName(path);
}

// A place in the sources.  A function that takes one as a defaulted argument,
// `SourcePosition site = ROVNICE_CALL_SITE()`, gets its caller's: the members' own initializers
// are evaluated where the default argument is used.  (The builtins written out in the default
// argument, as a braced list, give the place of the function's declaration with GCC 12.
// std::source_location would do, but clang 14 with libstdc++ 12 lacks it.)
struct SourcePosition {
  const char* file = __builtin_FILE();
  unsigned line = __builtin_LINE();
};
#define ROVNICE_CALL_SITE() (::rovnice::SourcePosition{})

// The report's address for a raise site, the same in every run of one build.  The raise function is
// kept out of line (ROVNICE_OUT_OF_LINE) and passes the address its call returns to
// (ROVNICE_CALLER_ADDRESS()) and its caller's source position; the platform names the site by
// whichever it has: an offset into the executable's image, or where code has no address in memory
// (WebAssembly), a number made of the source file and line.
std::uintptr_t RaiseSiteAddress(const void* return_address, SourcePosition site);

// The compiler facts the raise sites need: a raise function kept out of line, the address its
// call returns to, and a function that raises for its caller made part of each caller, whatever the
// optimiser would choose (one copy out of line would give all its callers' sites one address).
#if defined(__wasm__)
#define ROVNICE_OUT_OF_LINE [[gnu::noinline]]
#define ROVNICE_CALLER_ADDRESS() nullptr  // wasm code has no address to return to
#define ROVNICE_PART_OF_CALLER [[gnu::always_inline]] inline
#elif defined(__GNUC__)
#define ROVNICE_OUT_OF_LINE [[gnu::noinline]]
#define ROVNICE_CALLER_ADDRESS() __builtin_return_address(0)
#define ROVNICE_PART_OF_CALLER [[gnu::always_inline]] inline
#else
#error "no way known to this compiler to take a function's return address"
#endif

// GCC 12 for 32-bit MIPS (o32) passes a constant operand's fields in the wrong registers to the
// copy of the software type's division that its interprocedural scalar replacement makes; this
// keeps the arguments of the function it marks whole there, and is nothing elsewhere (the full
// story stands at operator/ in textio/number/soft_extended.h).
#if defined(__GNUC__) && !defined(__clang__) && defined(__mips__) && !defined(__mips64)
#define ROVNICE_KEEP_ARGUMENTS_WHOLE [[gnu::optimize("no-ipa-sra")]]
#else
#define ROVNICE_KEEP_ARGUMENTS_WHOLE
#endif

}  // namespace rovnice
