// A time limit for code a test runs in its own process, a whole dialogue on a memory port: nothing
// of its own can be killed there, so where the code has not returned by the limit, the test process
// says what it was running and ends with exit code 1, failing its test at once rather than at
// CTest's limit around it.  Where the system has no alarm signal (Windows, WASI) the code runs
// under CTest's limit alone.
#pragma once

#include <string_view>

#if !defined(_WIN32) && !defined(__wasi__)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#define ROVNICE_IN_PROCESS_LIMIT 1
#endif

namespace rovnice::testing {

// What one in-process run may take: a dialogue takes well under a millisecond.
inline constexpr unsigned kInProcessLimitSeconds = 10;

#ifdef ROVNICE_IN_PROCESS_LIMIT

namespace in_process_limit_detail {
inline char message[512];
inline std::size_t length = 0;

inline void Expired(int) {
  [[maybe_unused]] const ssize_t written = write(2, message, length);
  _exit(1);
}
}  // namespace in_process_limit_detail

// While it lives, the code it guards has kInProcessLimitSeconds; `what` names that code.
class InProcessLimit {
 public:
  explicit InProcessLimit(std::string_view what) {
    namespace detail = in_process_limit_detail;
    const int shown = static_cast<int>(std::min<std::size_t>(what.size(), 400));
    const int length = std::snprintf(detail::message, sizeof detail::message,
                                     "\n%.*s had not ended within %u s: the test ends here\n",
                                     shown, what.data(), kInProcessLimitSeconds);
    detail::length = std::min<std::size_t>(length < 0 ? 0 : length, sizeof detail::message - 1);
    signal(SIGALRM, detail::Expired);
    alarm(kInProcessLimitSeconds);
  }
  ~InProcessLimit() { alarm(0); }
  InProcessLimit(const InProcessLimit&) = delete;
  InProcessLimit& operator=(const InProcessLimit&) = delete;
};

#else

class InProcessLimit {
 public:
  explicit InProcessLimit(std::string_view) {}
};

#endif

}  // namespace rovnice::testing
