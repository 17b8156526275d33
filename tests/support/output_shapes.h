// Independent checks of what the program may write: the shape of a formatted number, the result
// line and the failure report.  Written from the documented forms, not from the code under test.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

namespace rovnice::testing {

// A number token as the reader must accept it.
inline bool MatchesNumberGrammar(const std::string& token) {
  static const std::regex kGrammar("([+-](?=.))?[0-9]*(\\.[0-9]*)?([eE][+-]?[0-9]+)?");
  return std::regex_match(token, kGrammar);
}

// The text of a finite double in a 6-wide field: fixed notation right-aligned below 2^120, and
// scientific notation with two significant digits from there on.
inline bool IsFixedField(const std::string& text) {
  static const std::regex kFixed(" *-?[0-9]+\\.[0-9]{2}");
  return text.size() >= 6 && std::regex_match(text, kFixed) && (text.size() == 6 || text[0] != ' ');
}

inline bool IsScientificField(const std::string& text) {
  static const std::regex kScientific("[ -][1-9]\\.[0-9]E[+-][0-9]{4}");
  return std::regex_match(text, kScientific);
}

// A fixed-notation text read back lies within half a unit of the second decimal of value, plus the
// cut past the 18th significant digit, plus what reading it back in long double loses (much more
// where long double is only a double, as on 32-bit ARM).
inline bool ReadsBackClose(const std::string& text, double value) {
  const long double back = std::strtold(text.c_str(), nullptr);
  const long double error = std::fabs(back - static_cast<long double>(value));
  return error <= 0.0050001L + std::fabs(value) * (1e-17L + LDBL_EPSILON);
}

inline bool IsResultLine(std::string_view line) {
  if (line == "Zadne reseni\r\n" || line == "Nekonecne mnoho reseni\r\n") return true;
  if (!line.starts_with("x = ") || !line.ends_with("\r\n")) return false;
  const std::string field(line.substr(4, line.size() - 6));
  return field == "  +Inf" || field == "  -Inf" || IsFixedField(field) || IsScientificField(field);
}

inline bool IsFailureReport(const std::string& text) {
  static const std::regex kReport(
      "Exception (EInOutError|EOverflow|EInvalidOp) in module [^\r\n]+ at [0-9A-F]{8}\\.\r\n"
      "(Invalid numeric input|File access denied|I/O error [0-9]+|Floating point overflow|"
      "Invalid floating point operation)\\.\r\n\r\n");
  return std::regex_match(text, kReport);
}

// The report of one failure of the given kind and message (a regular expression), at any code
// address.
inline std::string ReportPattern(const std::string& kind, const std::string& message,
                                 const std::string& module = "rovnice") {
  std::string module_pattern;
  for (const char c : module) module_pattern += c == '.' ? std::string("\\.") : std::string(1, c);
  return "Exception " + kind + " in module " + module_pattern + " at [0-9A-F]{8}\\.\r\n" + message +
         "\\.\r\n\r\n";
}

inline bool IsReport(const std::string& text, const std::string& kind, const std::string& message,
                     const std::string& module = "rovnice") {
  return std::regex_match(text, std::regex(ReportPattern(kind, message, module)));
}

}  // namespace rovnice::testing
