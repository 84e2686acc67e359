/*
 * Loads a refrigerant's shared library on first request, keeps its engine for later calls, and
 * reads the fluid's check rows. The names from fluids() fit both library(), which turns them into
 * a library file, and check_states(), which turns them into a table file.
 */
#include "engines/reference_library.h"

#include "fluid_data.h"

#include <map>
#include <mutex>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace engines_test {
namespace {

// Null means that the file did not load or that it lacks the symbol. The module is never released,
// so the address stays callable.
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
  // Map insertions do not move existing entries, so references returned earlier stay valid.
  static std::map<std::string, Library> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(name);
  if (found != loaded.end()) return found->second;
  // "R134a" gives "./R134a.dll" on every platform; the slash makes dlopen take a path instead of
  // searching.
  const std::string file = "./" + name + ".dll";
  Library entry;
  auto create = reinterpret_cast<CreateRefrigerantFunction>(symbol_of(file, "createRefrigerant"));
  // Nothing is stored yet, so a later call tries again.
  if (create == nullptr) throw std::runtime_error("cannot load " + file);
  entry.engine = create();
  // A library without this symbol is still accepted, with field_names null.
  entry.field_names =
      reinterpret_cast<RecordFieldNamesFunction>(symbol_of(file, kRecordFieldNamesSymbol));
  return loaded.emplace(name, entry).first->second;
}

std::vector<CheckState> check_states(const std::string& fluid) {
  using engines_test::number;
  std::vector<CheckState> states;
  for (const engines_test::Row& row : engines_test::read_rows(fluid + "-check.tsv")) {
    CheckState c;
    // Other kinds, such as "single", give false.
    c.saturation = row.at("kind") == "saturation";
    c.T = number(row, "T_K");
    c.rho = number(row, "rho_kg_per_m3");
    c.p = number(row, "p_Pa");
    c.h = number(row, "h_J_per_kg");
    c.s = number(row, "s_J_per_kg_K");
    c.cv = number(row, "cv_J_per_kg_K");
    c.cp = number(row, "cp_J_per_kg_K");
    c.w = number(row, "w_m_per_s");
    c.rhoV = number(row, "rhoV_kg_per_m3");
    c.hV = number(row, "hV_J_per_kg");
    c.sV = number(row, "sV_J_per_kg_K");
    states.push_back(c);
  }
  return states;
}

const std::vector<std::string>& fluids() {
  // Every fluid table has its library, under the table's name.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const refeng::FluidTable* fluid : engines_test::all_fluids())
      all.emplace_back(fluid->name);
    return all;
  }();
  return names;
}

}  // namespace engines_test
