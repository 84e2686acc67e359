#include "tools/host.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "api/refdll_host.h"
#include "tools/arguments.h"

namespace cli {

refdll_handle* load(const std::string& name) {
  char message[1024];
  refdll_handle* handle = nullptr;
  try {
    handle = refdll_try_load(name.c_str(), message, sizeof message);
  } catch (...) {
    engine_threw("the factory createRefrigerant of " + name);
  }
  if (handle != nullptr) return handle;
  char close[512];
  const int suggested = refdll_fluid_suggestions(name.c_str(), close, sizeof close);
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message);
  if (suggested > 0) std::fprintf(stderr, "refdll: did you mean %s?\n", close);
  std::exit(finish_output(kLoadFailed));
}

std::string thrown_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception of an unknown type";
  }
}

void engine_threw(const std::string& where) { engine_threw(where, thrown_text()); }

void engine_threw(const std::string& where, const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "refdll: %s threw an exception: %s\n", where.c_str(), text.c_str());
  std::exit(finish_output(kEngineThrew));
}

std::string exact(double value) {
  char text[32];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value || std::isnan(value)) break;
  }
  return text;
}

int finish_output(int status) {
  // A write that failed before says why in errno, unless a flush says so now.
  const bool failed_before = std::ferror(stdout) != 0;
  const int earlier = errno;
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  const int reason = errno != 0 ? errno : failed_before ? earlier : 0;
  std::fprintf(stderr, "refdll: the output could not be written%s%s\n", reason != 0 ? ": " : "",
               reason != 0 ? std::strerror(reason) : "");
  return kOutputFailed;
}

}  // namespace cli
