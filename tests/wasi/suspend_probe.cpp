// A small WASI program, not rovnice, for the web page's way of waiting: it reads a line, takes well
// over 128 KiB from the C library's heap in 1 KiB blocks and fills them, reads a second line, and
// then writes a checksum of the blocks and whether each still holds what was put in it.  Memory the
// heap shares with the place where the stack is put aside during a read comes back changed. Nothing
// is taken from the heap before the first read (main takes no arguments, which the C library would
// copy there), so the heap is set up while the program waits.  The first line holds a number DEPTH:
// the second read is made DEPTH calls deep, so that the stack put aside is large.  It reads through
// the port rovnice reads through, and so has the same area for its stack.  A first line "spin"
// makes it say so and then compute forever, never to wait again: a run that only a time limit can
// stop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textio/port/system_port.h"

namespace {

constexpr int kBlocks = 512;
constexpr std::size_t kBlockBytes = 1024;

// One read of standard input into `line`, `depth` calls deep; returns the byte count.
[[gnu::noinline]] long ReadAt(int depth, const rovnice::SystemPort& port,
                              std::span<unsigned char> line) {
  volatile unsigned char frame[4] = {};  // a frame of its own at each depth
  if (depth > 0) return ReadAt(depth - 1, port, line) + frame[depth % 4];
  return port.read(port.context, rovnice::kStandardInput, line);
}

}  // namespace

int main() {
  const rovnice::SystemPort port = rovnice::NativePort();
  unsigned char line[128] = {};
  const long count = ReadAt(0, port, std::span(line).first(sizeof line - 1));
  if (count < 0) return 2;
  if (std::strncmp(reinterpret_cast<const char*>(line), "spin", 4) == 0) {
    std::printf("spinning\n");
    std::fflush(stdout);
    for (volatile unsigned long turns = 0;; turns = turns + 1) {
    }
  }
  const int depth = std::atoi(reinterpret_cast<const char*>(line));
  static unsigned char* blocks[kBlocks];
  for (int index = 0; index < kBlocks; index++) {
    blocks[index] = static_cast<unsigned char*>(std::malloc(kBlockBytes));
    if (blocks[index] == nullptr) return 3;
    std::memset(blocks[index], index & 0xFF, kBlockBytes);
  }
  if (ReadAt(depth, port, line) < 0) return 2;
  unsigned long checksum = 0;
  int changed = 0;
  for (int index = 0; index < kBlocks; index++) {
    for (std::size_t at = 0; at < kBlockBytes; at++) {
      checksum = checksum * 31 + blocks[index][at];
      if (blocks[index][at] != (index & 0xFF)) changed++;
    }
  }
  std::printf("checksum %lu, %d bytes changed\n", checksum, changed);
  return changed == 0 ? 0 : 1;
}
