#include "textio/console.h"

#include <algorithm>
#include <cstring>

#include "textio/failure.h"
#include "textio/number_reader.h"

namespace rovnice {
namespace {

constexpr int kEndOfInput = -1;

void StoreResult(Console& console, int code) {
  console.pending_result = code;
}

// Refills the input buffer.  Returns false at end of input, which a failed read also counts as
// for the operation in progress (the next operation reads again).
bool FillInput(Console& console) {
  InputStream& input = console.input;
  if (input.exhausted) return false;
  const long count = console.port.read(console.port.context, kStandardInput, input.buffer);
  if (count > 0) {
    input.position = 0;
    input.end = static_cast<std::size_t>(count);
    return true;
  }
  if (count == 0 || count == -kSystemErrorCodes.broken_pipe) {
    input.exhausted = true;
  } else {
    StoreResult(console, static_cast<int>(-count));
  }
  return false;
}

// The next input byte without consuming it, or kEndOfInput.
int PeekByte(Console& console) {
  InputStream& input = console.input;
  if (input.position == input.end && !FillInput(console)) return kEndOfInput;
  const unsigned char byte = input.buffer[input.position];
  return byte == kEndOfInputMark ? kEndOfInput : byte;
}

void ConsumeByte(Console& console) {
  ++console.input.position;
}

bool IsSeparator(int byte) {
  return byte <= 0x20;
}

bool EnsureOutputOpen(Console& console) {
  OutputStream& output = console.output;
  if (output.open) return true;
  const DeviceKind kind = console.port.device_kind(console.port.context, kStandardOutput);
  if (kind == DeviceKind::kUnknown) {
    StoreResult(console, kCannotOpenOutput);
    return false;
  }
  output.open = true;
  output.interactive = kind == DeviceKind::kCharacterDevice;
  return true;
}

// Writes every byte to a stream, however few each call takes.  Returns 0, or the system's code
// for a failed write (a write that accepts nothing at all counts as failed).
int WriteAll(Console& console, int stream, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const long count = console.port.write(console.port.context, stream, bytes);
    if (count < 0) return static_cast<int>(-count);
    if (count == 0) return kSystemErrorCodes.write_fault;
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return 0;
}

// Writes the buffer out; on failure stores the code, and the bytes are dropped.
void WriteOutBuffer(Console& console) {
  OutputStream& output = console.output;
  const std::size_t size = output.end;
  output.end = 0;
  const int code = WriteAll(console, kStandardOutput, {output.buffer.data(), size});
  if (code != 0) StoreResult(console, code);
}

}  // namespace

void WriteText(Console& console, std::string_view text) {
  if (!EnsureOutputOpen(console)) return;
  OutputStream& output = console.output;
  while (!text.empty()) {
    if (output.end == output.buffer.size()) WriteOutBuffer(console);
    const std::size_t count = std::min(text.size(), output.buffer.size() - output.end);
    std::copy_n(text.data(), count, output.buffer.data() + output.end);
    output.end += count;
    text.remove_prefix(count);
  }
  if (output.end == output.buffer.size()) WriteOutBuffer(console);
}

void WriteLineEnd(Console& console) {
  WriteText(console, "\r\n");
}

void EndWriteOperation(Console& console) {
  if (console.output.open && console.output.interactive) WriteOutBuffer(console);
}

void Flush(Console& console) {
  if (console.output.open) WriteOutBuffer(console);
}

Extended ReadReal(Console& console) {
  int byte;
  while ((byte = PeekByte(console)) != kEndOfInput && IsSeparator(byte)) ConsumeByte(console);
  if (byte == kEndOfInput) return 0;

  char token[kMaxTokenLength];
  std::size_t length = 0;
  while (length < kMaxTokenLength && (byte = PeekByte(console)) != kEndOfInput &&
         !IsSeparator(byte)) {
    token[length++] = static_cast<char>(byte);
    ConsumeByte(console);
  }

  const ScannedNumber number = ScanNumber({token, length});
  if (!number.valid) {
    StoreResult(console, kInvalidNumericInput);
    return 0;
  }
  const NumberValue value = ValueOf(number);
  if (value.overflow) RaiseOverflow();
  return value.value;
}

void SkipLine(Console& console) {
  // Scans the buffer a block at a time: a long line costs little more than reading it.
  while (PeekByte(console) != kEndOfInput) {
    InputStream& input = console.input;
    const unsigned char* const begin = input.buffer.data() + input.position;
    const unsigned char* const end = input.buffer.data() + input.end;
    const auto* line_feed =
        static_cast<const unsigned char*>(std::memchr(begin, '\n', end - begin));
    const unsigned char* const stop = line_feed != nullptr ? line_feed : end;
    const auto* mark =
        static_cast<const unsigned char*>(std::memchr(begin, kEndOfInputMark, stop - begin));
    if (mark != nullptr) {  // left unconsumed: the next peek sees end of input
      input.position = static_cast<std::size_t>(mark - input.buffer.data());
    } else if (line_feed != nullptr) {
      input.position = static_cast<std::size_t>(line_feed + 1 - input.buffer.data());
      return;
    } else {
      input.position = input.end;
    }
  }
}

void CheckPoint(Console& console) {
  const int code = console.pending_result;
  if (code == 0) return;
  console.pending_result = 0;
  RaiseInOutError(code);
}

void WriteError(Console& console, std::string_view text) {
  WriteAll(console, kStandardError,
           {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

}  // namespace rovnice
