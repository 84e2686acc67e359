// The refrigerant libraries the build makes, reached as a host reaches them:
// loaded by refdll_try_load and called through refdll_call by export id.
#ifndef REFDLL_TESTS_LIBRARIES_HOST_FLUID_H
#define REFDLL_TESTS_LIBRARIES_HOST_FLUID_H

#include <string>
#include <vector>

#include "api/refdll_host.h"

namespace libraries_test {

// A refrigerant library of the build: its name, and whether it is a blend.
struct BuiltLibrary {
  const char* name;
  bool blend;
};
// Every refrigerant library the build makes (written by CMake from its lists
// of reference and blend libraries).
const std::vector<BuiltLibrary>& built_libraries();

// The name of a library as a test name: its letters and digits.
std::string test_name(const std::string& library);

// The id of an export; -1 if there is none.
int export_id(const std::string& name);

// A loaded library. Calls go through refdll_call; a bundle writes its record
// as the host receives it.
class HostFluid {
 public:
  // Loads `name`; handle() is null and message() says why if it fails.
  explicit HostFluid(const std::string& name);
  refdll_handle* handle() const { return handle_; }
  const std::string& message() const { return message_; }
  const std::string& name() const { return name_; }

  // An export without inputs (Tc, pc, MolarMass, ...).
  double constant(const std::string& name) const;
  // A two-input number export.
  double scalar(const std::string& name, double a, double b) const;
  // Any export by id: its status, with its outputs in `outputs`.
  int call(int id, const double* inputs, double* outputs) const;

 private:
  std::string name_;
  refdll_handle* handle_ = nullptr;
  std::string message_;
};

}  // namespace libraries_test

#endif  // REFDLL_TESTS_LIBRARIES_HOST_FLUID_H
