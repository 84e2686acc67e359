// Which library files the process asked the platform loader for.
#ifndef REFDLL_TESTS_SUPPORT_LOAD_LOG_H
#define REFDLL_TESTS_SUPPORT_LOAD_LOG_H

#include <string>

namespace support {

// How often a library was loaded by exactly this file name.
int loads_of(const std::string& file_name);

}  // namespace support

#endif  // REFDLL_TESTS_SUPPORT_LOAD_LOG_H
