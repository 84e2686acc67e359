// What the commands of the command-line host share: loading a refrigerant,
// what an engine throws, numbers printed exactly, and the state of the output.
#ifndef REFDLL_TOOLS_HOST_H
#define REFDLL_TOOLS_HOST_H

#include <string>

#include "api/refdll.h"

namespace cli {

// refdll_load with a reporter that prints the library's message on stderr; a
// library that cannot be loaded (its factory throws, among others) ends the
// tool with status 1.
refdll_handle* load(const std::string& name);

// Inside a catch block: the text of the exception being handled.
std::string thrown_text();

// Inside a catch block: prints "refdll: <where> threw an exception: <text>" and
// ends the tool with status 3.
[[noreturn]] void engine_threw(const std::string& where);

// The shortest text that reads back as exactly `value`.
std::string exact(double value);

// The tool's exit status: `status`, unless what it wrote to stdout was lost
// (a full disk, a closed pipe), which it reports, returning status 4.
int finish_output(int status);

}  // namespace cli

#endif  // REFDLL_TOOLS_HOST_H
