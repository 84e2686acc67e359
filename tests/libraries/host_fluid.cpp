/*
 * Wraps a refrigerant library loaded by name: the constructor keeps the handle and the load
 * message, and the number lookups turn an export name into an id and go through call(), dropping
 * its status.
 */
#include "libraries/host_fluid.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace libraries_test {

std::string test_name(const std::string& library) {
  std::string name;
  for (char c : library) {
    // isalnum is undefined for negative char values, hence the cast; "R1234ze(E)" becomes
    // "R1234zeE".
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

int export_id(const std::string& name) { return refdll_export_id(name.c_str()); }

HostFluid::HostFluid(const std::string& name) : name_(name) {
  char message[2048] = "";
  handle_ = refdll_try_load(name.c_str(), message, sizeof message);
  message_ = message;
}

double HostFluid::constant(const std::string& name) const {
  double value = std::numeric_limits<double>::quiet_NaN();
  call(export_id(name), nullptr, &value);
  return value;
}

double HostFluid::scalar(const std::string& name, double a, double b) const {
  const double inputs[2] = {a, b};
  // Stays NaN if the call writes no output.
  double value = std::numeric_limits<double>::quiet_NaN();
  call(export_id(name), inputs, &value);
  return value;
}

int HostFluid::call(int id, const double* inputs, double* outputs) const {
  return refdll_call(handle_, id, inputs, outputs, nullptr, 0);
}

}  // namespace libraries_test
