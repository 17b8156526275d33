// Whole runs with their expected results, checked both in-process and on the built executable.
#pragma once

namespace rovnice::testing {

// Input, and the line written after the prompt (without its CR LF); the exit code is 0.
struct SolvedRun {
  // Bytes fed to standard input as they are. As a C string it ends at the first NUL, so a case
  // cannot contain one.
  const char* input;
  // A number is padded to at least six characters after "x = ", so -4/3 gives two spaces before
  // -1.33, while 100.00 fills the width exactly.
  const char* line;
};

// Each x is -b/a with the sign of zero kept, so "1 0" gives -0.00. 1e-400 is stored as zero, hence
// no solution. The \x1a literal is split because the hex escape would otherwise swallow the 3.
inline constexpr SolvedRun kSolvedRuns[] = {
    {"3 4\r\n\r\n", "x =  -1.33"},
    {"2 -5\n\n", "x =   2.50"},
    {"7 -22\n\n", "x =   3.14"},
    {"1 0\n\n", "x =  -0.00"},
    {"-1 0\n\n", "x =   0.00"},
    {"8 -1\n\n", "x =   0.13"},
    {"8 1\n\n", "x =  -0.13"},
    {"200 -3\n\n", "x =   0.02"},
    {"1 -99.995\n\n", "x = 100.00"},
    {"1 -123456.789\n\n", "x = 123456.79"},
    {"0.001 1\n\n", "x = -1000.00"},
    {"1 -1e40\n\n", "x =  1.0E+0040"},
    {"1 1e40\n\n", "x = -1.0E+0040"},
    {"1 -1.26e50\n\n", "x =  1.3E+0050"},
    {"2 1e9999\n\n", "x =   -Inf"},
    {"2 -1e9999\n\n", "x =   +Inf"},
    {"0 5\n\n", "Zadne reseni"},
    {"0 1e9999\n\n", "Zadne reseni"},
    {"0 0\n\n", "Nekonecne mnoho reseni"},
    {"-0 0\n\n", "Nekonecne mnoho reseni"},
    {"1 -1e30\n\n", "x = 1000000000000000020000000000000.00"},
    {"1 -1329227995784915872903807060280344576\n\n", "x =  1.3E+0036"},
    {"1 0.001\n\n", "x =  -0.00"},
    {"3\n4\n\n", "x =  -1.33"},
    {"3 4 5 abc\n\n", "x =  -1.33"},
    {"1e5120 0\n", "x =  -0.00"},
    {"-0e9999 1\n", "x =   0.00"},
    {"1e-400 1\n", "Zadne reseni"},
    {"1e-310 -1e-310\n", "x =   1.00"},
    {"", "Nekonecne mnoho reseni"},
    {"\x1a", "Nekonecne mnoho reseni"},
    {"\x1a"
     "3 4\n",
     "Nekonecne mnoho reseni"},
    {"3 4", "x =  -1.33"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890\n", "x =  -0.00"},
};

// Input, what standard output holds in the end, and the report's kind and message; exit code 1.
struct FailedRun {
  const char* input;
  // Shows how far the run got: the prompt alone means reading failed, a trailing "x = " that the
  // result did.
  const char* output;
  // EOverflow can come from reading or from the division; output tells them apart.
  const char* kind;
  const char* message;
};

// 1e400 is finite but too large for a double, so reading it fails. An exponent of 5120 or more
// reads as infinity instead, so 1e9999 is accepted and only infinity divided by infinity fails.
inline constexpr FailedRun kFailedRuns[] = {
    {"3,4\n5\n\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
    {"3,4", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
    {"1,5 2\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
    {"INF NAN\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
    {"0x10 1\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
    {"1e400 2\n", "Zadej a,b: ", "EOverflow", "Floating point overflow"},
    {"2 -1e309\n", "Zadej a,b: ", "EOverflow", "Floating point overflow"},
    {"1e5000 2\n", "Zadej a,b: ", "EOverflow", "Floating point overflow"},
    {"1e-310 1\n", "Zadej a,b: x = ", "EOverflow", "Floating point overflow"},
    {"1e9999 1e9999\n", "Zadej a,b: x = ", "EInvalidOp", "Invalid floating point operation"},
    {"3 abc\n", "Zadej a,b: ", "EInOutError", "Invalid numeric input"},
    {"1 1e400\n", "Zadej a,b: ", "EOverflow", "Floating point overflow"},
    {"-1e9999 1e9999\n", "Zadej a,b: x = ", "EInvalidOp", "Invalid floating point operation"},
};

}  // namespace rovnice::testing
