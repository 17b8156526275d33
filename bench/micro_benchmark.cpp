// The number reader and the formatter per call, beside the C library's strtod and
// snprintf("%6.2f") on the same inputs.  Built once for each extended type and wide arithmetic
// (bench/CMakeLists.txt); each build names its own in the benchmark's context.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "textio/number/extended.h"
#include "textio/number/real_store.h"
#include "textio/number/wide_arithmetic.h"
#include "textio/number_formatter.h"
#include "textio/number_reader.h"

namespace {

// Both ends of the double range are here, 1.7976931348623157e308 and 4.9e-324. Each token has to
// fit a double: no failure handler is installed in this program, so a raised overflow would abort
// the run.
constexpr const char* kTokens[] = {"3",
                                   "-5",
                                   "-22",
                                   "0.001",
                                   "-99.995",
                                   "1e40",
                                   "-123456.789",
                                   "2e-3",
                                   "1.7976931348623157e308",
                                   "12345678901234567",
                                   "4.9e-324",
                                   "0.015"};
// Under "%6.2f" 2.5 is padded to six characters while -1000.0 needs eight; 0.015 and 99.995 lie
// next to a rounding tie at two decimals.
constexpr double kValues[] = {-4.0 / 3.0, 2.5,     22.0 / 7.0, -0.0, 0.015,  99.995,
                              123456.789, -1000.0, 1e30,       1e-5, -0.125, 42.0};

void ReadNumber(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* token : kTokens) {
      const rovnice::ScannedNumber number = rovnice::ScanNumber(token);
      // Storing to a double matches what strtod returns. The valid and overflow flags that
      // ReadReal checks are not consulted.
      benchmark::DoNotOptimize(rovnice::StoreToDouble(rovnice::ValueOf(number).value));
    }
  }
  // One iteration covers all twelve tokens, so time is per pass but the item rate per token: 1000
  // iterations count as 12000 items.
  state.SetItemsProcessed(state.iterations() * std::size(kTokens));
}
BENCHMARK(ReadNumber);

void Strtod(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* token : kTokens) benchmark::DoNotOptimize(std::strtod(token, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * std::size(kTokens));
}
BENCHMARK(Strtod);

void FormatReal(benchmark::State& state) {
  for (auto _ : state) {
    for (const double value : kValues) {
      const rovnice::FormattedNumber text = rovnice::FormatReal(value, 6, 2);
      benchmark::DoNotOptimize(text.View().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kValues));
}
BENCHMARK(FormatReal);

void SnprintfFixed(benchmark::State& state) {
  // The longest result, for 1e30, takes 31 digits, the point and two decimals: 34 characters plus
  // the terminator.
  char text[64];
  for (auto _ : state) {
    for (const double value : kValues) {
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%6.2f", value));
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kValues));
}
BENCHMARK(SnprintfFixed);

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("extended type", rovnice::kExtendedTypeName);
  benchmark::AddCustomContext("wide arithmetic", rovnice::wide::kWideArithmetic);
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv, so whatever is left stops the program
  // before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
