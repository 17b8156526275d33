/* Reads standard input to its end in 128-byte read calls and does nothing else: the least that
   skipping a long line can cost with rovnice's buffer size. */
#include <unistd.h>

int main(void) {
  char buffer[128];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
