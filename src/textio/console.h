// The console streams: standard input and standard output with their 128-byte buffers, and the
// pending stream result that the check points turn into failures.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "textio/number/extended.h"
#include "textio/port/system_port.h"

namespace rovnice {

inline constexpr std::size_t kStreamBufferSize = 128;
inline constexpr std::size_t kMaxTokenLength = 64;
inline constexpr unsigned char kEndOfInputMark = 0x1A;  // Ctrl+Z: never consumed

struct InputStream {
  std::array<unsigned char, kStreamBufferSize> buffer{};
  std::size_t position = 0;  // next byte to read
  std::size_t end = 0;       // bytes held
  bool exhausted = false;    // the system reported the end; it is not asked again
};

struct OutputStream {
  bool open = false;
  bool interactive = false;  // a character device: written out at the end of every write
  std::array<unsigned char, kStreamBufferSize> buffer{};
  std::size_t end = 0;
};

struct Console {
  SystemPort port;
  InputStream input;
  OutputStream output;
  int pending_result = 0;  // 0, or the code of a stream failure not yet raised
};

// Output.  A failed write or open only stores its code as the pending result.
void WriteText(Console& console, std::string_view text);
void WriteLineEnd(Console& console);
void EndWriteOperation(Console& console);
void Flush(Console& console);

// Input.  At end of input a real reads as 0 and a line skip returns at once.
Extended ReadReal(Console& console);  // raises EOverflow for a value beyond the extended range
void SkipLine(Console& console);

// Raises EInOutError when a stream result is pending, clearing it.
void CheckPoint(Console& console);

// Writes straight to standard error, unbuffered; failures are ignored.
void WriteError(Console& console, std::string_view text);

}  // namespace rovnice
