#include "engines/reference_library.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace reference_test {
namespace {

void* symbol_of(const std::string& file, const char* symbol) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(file.c_str());
  return module ? reinterpret_cast<void*>(GetProcAddress(module, symbol)) : nullptr;
#else
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  return module ? dlsym(module, symbol) : nullptr;
#endif
}

}  // namespace

const Library& library(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, Library> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(name);
  if (found != loaded.end()) return found->second;
  const std::string file = "./" + name + ".dll";
  Library entry;
  auto create = reinterpret_cast<CreateRefrigerantFunction>(symbol_of(file, "createRefrigerant"));
  if (create == nullptr) throw std::runtime_error("cannot load " + file);
  entry.engine = create();
  entry.field_names =
      reinterpret_cast<RecordFieldNamesFunction>(symbol_of(file, kRecordFieldNamesSymbol));
  return loaded.emplace(name, entry).first->second;
}

std::vector<CheckState> check_states(const std::string& fluid) {
  std::ifstream in(std::string(REFDLL_TEST_DATA) + "/" + fluid + "-check.tsv");
  if (!in) throw std::runtime_error("no check file for " + fluid);
  std::vector<CheckState> states;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    CheckState state;
    state.saturation = kind == "saturation";
    double* columns[] = {&state.T,  &state.rho, &state.p,    &state.h,  &state.s, &state.cv,
                         &state.cp, &state.w,   &state.rhoV, &state.hV, &state.sV};
    std::string cell;
    for (double* column : columns) {
      if (!std::getline(fields, cell, '\t')) break;
      if (!cell.empty()) *column = std::strtod(cell.c_str(), nullptr);
    }
    states.push_back(state);
  }
  return states;
}

const std::vector<std::string>& fluids() {
  static const std::vector<std::string> names = {"R134a", "R32",       "R1234yf", "R1234ze(E)",
                                                 "R290",  "R600a",     "R744",    "R717",
                                                 "R125",  "R1233zd(E)"};
  return names;
}

}  // namespace reference_test
