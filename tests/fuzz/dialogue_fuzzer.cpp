// The whole dialogue in-process on arbitrary standard input.  The first byte picks how the streams
// behave (output device kind, one line per read); the rest is the input.  Every run must end with
// exit 0, the prompt and one result line, or exit 1 and the report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogue/dialogue.h"
#include "support/failure_capture.h"
#include "support/memory_port.h"
#include "support/output_shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using rovnice::DeviceKind;
  constexpr DeviceKind kKinds[] = {DeviceKind::kPipe, DeviceKind::kDiskFile,
                                   DeviceKind::kCharacterDevice};
  rovnice::testing::MemoryPort port;
  port.output_kind = kKinds[data[0] % 3];
  port.line_per_read = (data[0] & 4) != 0;
  port.input.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

  rovnice::Console console;
  console.port = port.Port();
  const int exit_code = rovnice::testing::RunInProcess(console, "rovnice");

  const std::string output = port.Output();
  const std::string prompt = "Zadej a,b: ";
  if (output.compare(0, prompt.size(), prompt) != 0) std::abort();
  const std::string rest = output.substr(prompt.size());
  if (exit_code == 0) {
    if (!port.error.empty() || !rovnice::testing::IsResultLine(rest)) std::abort();
  } else if (exit_code == 1) {
    if (!rovnice::testing::IsFailureReport(port.error)) std::abort();
    if (!rest.empty() && rest != "x = ") std::abort();
  } else {
    std::abort();
  }
  return 0;
}
