// The reader and the formatter built with the software extended type, callable beside the ones
// built with the processor's type in the same benchmark program.
#pragma once

#include <cstddef>

namespace bench {

double ReadNumberSoft(const char* token);
// Writes the field into text (room for 64 bytes) and returns its length.
std::size_t FormatRealSoft(double value, char* text);

}  // namespace bench
