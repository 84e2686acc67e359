#include "tools/field_names.h"

#include "engine/refrigerant.h"
#include "tools/arguments.h"
#include "tools/host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace cli {
namespace {

// The library's getRecordFieldNames, or null where it has none.
RecordFieldNamesFunction names_function(const std::string& name) {
  const std::string file_name = name + ".dll";
#if defined(_WIN32)
  // The module the loader loaded under this file name; GetProcAddress looks in
  // that module alone.
  const HMODULE module = GetModuleHandleA(file_name.c_str());
  if (module == nullptr) return nullptr;
  return reinterpret_cast<RecordFieldNamesFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, kRecordFieldNamesSymbol)));
#else
  // RTLD_NOLOAD finds the library the loader opened by this very file name,
  // wherever the search found it, and loads nothing new.
  void* module = dlopen(file_name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return nullptr;
  void* symbol = dlsym(module, kRecordFieldNamesSymbol);
  // dlsym also searches the libraries this one depends on: names found there
  // would be another library's.
  link_map* own = nullptr;
  link_map* owner = nullptr;
  Dl_info info;
  const bool its_own =
      symbol != nullptr && dlinfo(module, RTLD_DI_LINKMAP, &own) == 0 &&
      dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 &&
      owner == own;
  dlclose(module);  // the loader's own reference keeps it loaded
  return its_own ? reinterpret_cast<RecordFieldNamesFunction>(symbol) : nullptr;
#endif
}

}  // namespace

std::vector<std::string> field_labels(const std::string& name, const char* record_type, int count) {
  std::vector<std::string> names;
  if (const RecordFieldNamesFunction function = names_function(name)) {
    const char* listed = nullptr;
    try {
      listed = function(record_type);
    } catch (...) {
      engine_threw(kRecordFieldNamesSymbol);
    }
    if (listed != nullptr) names = split(listed, ',');
  }
  std::vector<std::string> labels;
  for (int field = 0; field < count; ++field) {
    const bool named = field < static_cast<int>(names.size()) && !names[field].empty();
    labels.push_back(named ? names[field] : "field " + std::to_string(field + 1));
  }
  return labels;
}

}  // namespace cli
