/*
 * Gives the commands their shared endings: loading, exception text, exact numbers and the final
 * status. load hands refdll_load a reporter that writes to stderr, which keeps stdout for results.
 * engine_threw takes its text from thrown_text and its exit status from finish_output, so lost
 * output turns status 3 into 4.
 */
#include "tools/host.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "tools/arguments.h"

namespace cli {
namespace {

int report(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  return written;
}

refdll_callbacks reporting{nullptr, &report};

}  // namespace

refdll_handle* load(const std::string& name) { return refdll_load(name.c_str(), &reporting); }

std::string thrown_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception of an unknown type";
  }
}

void engine_threw(const std::string& where) {
  const std::string text = thrown_text();
  std::fflush(stdout);
  std::fprintf(stderr, "refdll: %s threw an exception: %s\n", where.c_str(), text.c_str());
  std::exit(finish_output(kEngineThrew));
}

std::string exact(double value) {
  char text[32];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    // 0.1 passes at 15 digits, 0.1 + 0.2 needs 17. NaN equals nothing, itself included, so it has
    // its own test.
    if (std::strtod(text, nullptr) == value || std::isnan(value)) break;
  }
  return text;
}

int finish_output(int status) {
  errno = 0;
  // A write that failed earlier still shows in ferror when this flush succeeds.
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  const int reason = errno;
  std::fprintf(stderr, "refdll: the output could not be written%s%s\n", reason != 0 ? ": " : "",
               reason != 0 ? std::strerror(reason) : "");
  return kOutputFailed;
}

}  // namespace cli
