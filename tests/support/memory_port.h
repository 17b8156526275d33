// A SystemPort backed by memory, for running the console streams and the whole dialogue without a
// process.  Faults are injected per call.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "textio/port/system_port.h"

namespace rovnice::testing {

struct MemoryPort {
  std::string input;
  std::size_t input_position = 0;
  std::size_t read_limit = 128;            // most bytes one read returns
  bool line_per_read = false;              // a read ends after a line feed, as on a console
  std::deque<int> read_failures;           // error codes returned by the next reads, in turn
  std::vector<std::size_t> read_requests;  // the size asked for by each read

  DeviceKind output_kind = DeviceKind::kPipe;
  int write_failure = 0;                   // every write to standard output fails with this code
  std::size_t write_limit = SIZE_MAX;      // most bytes one write accepts, on output and error
  std::vector<std::string> output_writes;  // one entry per write call to standard output
  std::string error;

  std::string Output() const {
    std::string all;
    for (const std::string& chunk : output_writes) all += chunk;
    return all;
  }

  SystemPort Port() { return {this, Read, Write, Kind}; }

 private:
  static MemoryPort& Self(void* context) { return *static_cast<MemoryPort*>(context); }

  static long Read(void* context, int descriptor, std::span<unsigned char> into) {
    MemoryPort& self = Self(context);
    if (descriptor != kStandardInput) return -EBADF;
    self.read_requests.push_back(into.size());
    if (!self.read_failures.empty()) {
      const int code = self.read_failures.front();
      self.read_failures.pop_front();
      return -code;
    }
    std::size_t count =
        std::min({into.size(), self.read_limit, self.input.size() - self.input_position});
    if (self.line_per_read) {
      const std::size_t line_feed = self.input.find('\n', self.input_position);
      if (line_feed != std::string::npos)
        count = std::min(count, line_feed + 1 - self.input_position);
    }
    std::copy_n(self.input.data() + self.input_position, count, into.data());
    self.input_position += count;
    return static_cast<long>(count);
  }

  static long Write(void* context, int descriptor, std::span<const unsigned char> bytes) {
    MemoryPort& self = Self(context);
    bytes = bytes.first(std::min(bytes.size(), self.write_limit));
    std::string text(bytes.begin(), bytes.end());
    if (descriptor == kStandardError) {
      self.error += text;
    } else if (descriptor == kStandardOutput) {
      if (self.write_failure != 0) return -self.write_failure;
      self.output_writes.push_back(text);
    } else {
      return -EBADF;
    }
    return static_cast<long>(bytes.size());
  }

  static DeviceKind Kind(void* context, int) { return Self(context).output_kind; }
};

}  // namespace rovnice::testing
