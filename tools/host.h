// What the commands of the command-line host share: loading a refrigerant,
// what an engine throws, numbers printed exactly, and the state of the output.
#ifndef REFDLL_TOOLS_HOST_H
#define REFDLL_TOOLS_HOST_H

#include <string>

#include "api/refdll.h"

namespace cli {

// The refrigerant `name` through refdll_try_load. A library that cannot be
// loaded ends the tool with status 1, its message giving the platform's reason
// and the names of the build's fluids closest to `name` ("did you mean
// R410A?"); one whose factory throws ends it with status 3.
refdll_handle* load(const std::string& name);

// Inside a catch block: the text of the exception being handled.
std::string thrown_text();

// Prints "refdll: <where> threw an exception: <text>" and ends the tool with
// status 3.
[[noreturn]] void engine_threw(const std::string& where, const std::string& text);

// Inside a catch block: engine_threw with the text of the exception.
[[noreturn]] void engine_threw(const std::string& where);

// The shortest text that reads back as exactly `value`.
std::string exact(double value);

// The tool's exit status: `status`, unless what it wrote to stdout was lost
// (a full disk, a closed pipe), which it reports, returning status 4.
int finish_output(int status);

}  // namespace cli

#endif  // REFDLL_TOOLS_HOST_H
