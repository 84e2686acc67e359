// Reading the command line of the command-line host: numbers, lists and
// options, each refused with a message and exit status 2 when it is not what
// the command takes.
#ifndef REFDLL_TOOLS_ARGUMENTS_H
#define REFDLL_TOOLS_ARGUMENTS_H

#include <string>
#include <vector>

namespace cli {

// Exit statuses of the command-line host.
inline constexpr int kLoadFailed = 1;  // refdll_load's own status for a library it cannot load
inline constexpr int kBadInput = 2;
inline constexpr int kEngineThrew = 3;
inline constexpr int kOutputFailed = 4;
inline constexpr int kNoState = 5;  // the library has no state at the inputs given

// Prints "refdll: <message>" on stderr and exits with status 2.
[[noreturn]] void bad_input(const std::string& message);

// A double as C's strtod reads it (3e5, -0.5, 0x1p-3, inf, nan), ignoring white
// space before and after it. Refused when anything else is left, and when its
// magnitude is beyond the range of a double: 1e999 is not infinity and 1e-999
// is not zero. Infinity and NaN are read only where they are written as such.
// `what` says in the message which number it is.
double number(const std::string& text, const std::string& what);

// A whole number from `least` to `most`, ignoring white space around it.
long whole_number(const std::string& text, long least, long most, const std::string& what);

// "a,b,c" as {"a", "b", "c"}; "" as {""}.
std::vector<std::string> split(const std::string& text, char separator);

// The value of an option that takes one: the argument after `arguments[at]`,
// which it steps over. Refused when it is missing or when `seen` says that the
// option was given before.
const std::string& option_value(const std::vector<std::string>& arguments, std::size_t& at,
                                bool& seen, const char* expected);

}  // namespace cli

#endif  // REFDLL_TOOLS_ARGUMENTS_H
