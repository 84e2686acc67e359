/*
 * Turns command-line text into numbers, lists and option values, and ends the process through
 * bad_input when the text does not fit. Since bad_input never returns, the code after a check can
 * rely on what was checked. Both number readers trim the text, let the C library parse it and
 * require the parse to stop exactly at its end.
 */
#include "tools/arguments.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {
namespace {

// The cast matters: isspace is undefined for negative values other than EOF, which a signed char
// can hold.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && is_space(text[first])) ++first;
  while (last > first && is_space(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

void bad_input(const std::string& message) {
  std::fprintf(stderr, "refdll: %s\n", message.c_str());
  std::exit(kBadInput);
}

double number(const std::string& text, const std::string& what) {
  const std::string digits = trimmed(text);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // mistaken for this call's.
  errno = 0;
  const double value = std::strtod(digits.c_str(), &end);
  // Empty text needs its own test: strtod would stop at the start, which is also the end, and give
  // 0.
  if (digits.empty() || end != digits.c_str() + digits.size()) {
    bad_input("\"" + text + "\" is not a number (" + what + ")");
  }
  // strtod says ERANGE for a result that overflowed to infinity or underflowed
  // to zero, and also for a subnormal one, which is a double like any other.
  if (errno == ERANGE && (std::isinf(value) || value == 0.0)) {
    bad_input("\"" + text + "\" is beyond the range of a double (" + what + ")");
  }
  return value;
}

long whole_number(const std::string& text, long least, long most, const std::string& what) {
  const std::string digits = trimmed(text);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(digits.c_str(), &end, 10);
  // On overflow strtol returns the nearest limit of long, which could lie within `least` to
  // `most`, hence the ERANGE test.
  if (digits.empty() || end != digits.c_str() + digits.size() || errno == ERANGE || value < least ||
      value > most) {
    bad_input("\"" + text + "\" is not " + what + " (" + std::to_string(least) + " to " +
              std::to_string(most) + ")");
  }
  return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    items.push_back(text.substr(start, end - start));
    // The last item has no separator after it; substr cut its oversized length at the end of the
    // text. "a," gives "a" and "".
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

const std::string& option_value(const std::vector<std::string>& arguments, std::size_t& at,
                                bool& seen, const char* expected) {
  const std::string& option = arguments[at];
  if (seen) bad_input(option + " is given twice");
  seen = true;
  if (++at == arguments.size()) bad_input(option + " needs " + expected);
  return arguments[at];
}

}  // namespace cli
