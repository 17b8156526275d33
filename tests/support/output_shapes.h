// Independent checks of what the program may write: the shape of a formatted number, the result
// line and the failure report.  Written from the documented forms, not from the code under test,
// and read by a small scanner of their own rather than by regular expressions, which cost every
// test file that includes them seconds to compile.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace rovnice::testing {

inline constexpr std::string_view kDigits = "0123456789";

// Reads a text from its start, one expected piece at a time: each step takes its piece and says
// true, or takes nothing and says false.
class TextScan {
 public:
  explicit TextScan(std::string_view text) : rest_(text) {}

  bool Take(std::string_view piece) {
    if (!rest_.starts_with(piece)) return false;
    rest_.remove_prefix(piece.size());
    return true;
  }
  // One character of the set.
  bool TakeOneOf(std::string_view set) { return TakeRun(set, 1, 1); }
  // As many characters of the set as there are, up to most; true where there were at least least.
  bool TakeRun(std::string_view set, std::size_t least, std::size_t most = std::string_view::npos) {
    std::size_t count = 0;
    while (count < most && count < rest_.size() && set.find(rest_[count]) != set.npos) ++count;
    if (count < least) return false;
    rest_.remove_prefix(count);
    return true;
  }
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// A number token as the reader must accept it: an optional sign that something follows, digits,
// an optional point with digits, and an optional exponent of at least one digit; every part may be
// empty.
inline bool MatchesNumberGrammar(std::string_view token) {
  TextScan scan(token);
  if (token.size() > 1) scan.TakeOneOf("+-");
  scan.TakeRun(kDigits, 0);
  if (scan.Take(".")) scan.TakeRun(kDigits, 0);
  if (scan.TakeOneOf("eE") && !(scan.TakeRun("+-", 0, 1) && scan.TakeRun(kDigits, 1))) return false;
  return scan.Done();
}

// The text of a finite double in a 6-wide field: fixed notation right-aligned below 2^120 (spaces,
// a minus, digits, a point and two decimals), and scientific notation with two significant digits
// from there on.
inline bool IsFixedField(std::string_view text) {
  TextScan scan(text);
  const bool fixed = scan.TakeRun(" ", 0) && scan.TakeRun("-", 0, 1) && scan.TakeRun(kDigits, 1) &&
                     scan.Take(".") && scan.TakeRun(kDigits, 2, 2) && scan.Done();
  return fixed && text.size() >= 6 && (text.size() == 6 || text[0] != ' ');
}

inline bool IsScientificField(std::string_view text) {
  TextScan scan(text);
  return scan.TakeOneOf(" -") && scan.TakeOneOf("123456789") && scan.Take(".") &&
         scan.TakeOneOf(kDigits) && scan.Take("E") && scan.TakeOneOf("+-") &&
         scan.TakeRun(kDigits, 4, 4) && scan.Done();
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
  const std::string_view field = line.substr(4, line.size() - 6);
  return field == "  +Inf" || field == "  -Inf" || IsFixedField(field) || IsScientificField(field);
}

// The parts of a text shaped as the failure report: "Exception KIND in module MODULE at ADDRESS."
// and a line end, then the message, "." and a line end, then one more line end, and nothing else;
// the module one line's text, the address 8 uppercase hexadecimal digits.
struct ReportParts {
  std::string_view kind;
  std::string_view module;
  std::string_view address;
  std::string_view message;
};

inline std::optional<ReportParts> ReadReport(std::string_view text) {
  const std::size_t first_end = text.find("\r\n");
  if (first_end == text.npos) return std::nullopt;
  std::string_view line = text.substr(0, first_end);
  std::string_view rest = text.substr(first_end + 2);
  ReportParts parts;
  if (!line.starts_with("Exception ") || !line.ends_with(".")) return std::nullopt;
  line.remove_prefix(10);
  line.remove_suffix(1);
  const std::size_t in_module = line.find(" in module ");
  const std::size_t at = line.rfind(" at ");
  if (in_module == line.npos || at == line.npos || at < in_module + 11) return std::nullopt;
  parts.kind = line.substr(0, in_module);
  parts.module = line.substr(in_module + 11, at - in_module - 11);
  parts.address = line.substr(at + 4);
  TextScan address(parts.address);
  if (parts.module.empty() || parts.module.find_first_of("\r\n") != parts.module.npos ||
      !(address.TakeRun("0123456789ABCDEF", 8, 8) && address.Done())) {
    return std::nullopt;
  }
  if (!rest.ends_with(".\r\n\r\n")) return std::nullopt;
  parts.message = rest.substr(0, rest.size() - 5);
  if (parts.message.find("\r\n") != parts.message.npos) return std::nullopt;
  return parts;
}

// The message a report may carry: the text given, where a final "#" stands for a number (one or
// more decimal digits).
inline bool MessageIs(std::string_view message, std::string_view expected) {
  if (!expected.ends_with("#")) return message == expected;
  expected.remove_suffix(1);
  TextScan scan(message);
  return scan.Take(expected) && scan.TakeRun(kDigits, 1) && scan.Done();
}

// Any report the program may write.
inline bool IsFailureReport(std::string_view text) {
  const std::optional<ReportParts> parts = ReadReport(text);
  if (!parts) return false;
  const bool known_kind =
      parts->kind == "EInOutError" || parts->kind == "EOverflow" || parts->kind == "EInvalidOp";
  bool known_message = false;
  for (const std::string_view message :
       {"Invalid numeric input", "File access denied", "I/O error #", "Floating point overflow",
        "Invalid floating point operation"}) {
    known_message = known_message || MessageIs(parts->message, message);
  }
  return known_kind && known_message;
}

// The report of one failure of the given kind and message (MessageIs), at any code address.
inline bool IsReport(std::string_view text, std::string_view kind, std::string_view message,
                     std::string_view module = "rovnice") {
  const std::optional<ReportParts> parts = ReadReport(text);
  return parts && parts->kind == kind && parts->module == module &&
         MessageIs(parts->message, message);
}

}  // namespace rovnice::testing
