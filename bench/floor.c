/* The floor: a static program that writes the bytes rovnice writes for "3 4" with one write and
   exits.  No process that produces this output can cost less. */
#include <unistd.h>

int main(void) {
  static const char output[] = "Zadej a,b: x =  -1.33\r\n";
  return write(1, output, sizeof output - 1) == sizeof output - 1 ? 0 : 1;
}
