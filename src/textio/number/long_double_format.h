// Whether long double is the x87 80-bit format here (64-bit significand, 15-bit exponent), decided
// once: extended.h builds on it, and the build's check of which extended types it can compile asks
// this same header.
#pragma once

#include <cfloat>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define ROVNICE_X87_LONG_DOUBLE 1
#endif
