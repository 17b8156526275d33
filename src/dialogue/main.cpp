#include <csignal>
#include <string_view>

#include "dialogue/dialogue.h"

namespace {

// The executable's file name without its directory.
std::string_view ModuleName(const char* path) {
  const std::string_view name = path != nullptr ? path : "rovnice";
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

int main(int, char** argv) {
  // A pipe nobody reads then fails the write with EPIPE, reported like any other write error.
  std::signal(SIGPIPE, SIG_IGN);
  rovnice::Console console;
  console.port = rovnice::PosixPort();
  return rovnice::RunProgram(console, ModuleName(argv[0]));
}
