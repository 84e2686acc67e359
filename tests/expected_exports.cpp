#include "expected_exports.h"

namespace expected {
namespace {

// Itanium C++ ABI: a source name is its length followed by its text.
std::string source_name(const std::string& name) { return std::to_string(name.size()) + name; }

}  // namespace

// Itanium C++ ABI, for the declared forms: handle pointer, the doubles, then
// int& or a pointer to a RefrigerantProperties record.
std::string itanium_symbol(const Export& entry) {
  std::string symbol = "_Z" + source_name(entry.name) + "P" + source_name("refdll_handle");
  symbol += std::string(static_cast<std::size_t>(input_count(entry.shape)), 'd');
  if (entry.shape == Shape::TwoInputsStatus) {
    symbol += "Ri";
  } else {
    symbol += "PN" + source_name("RefrigerantProperties") + source_name(entry.record) + "E";
  }
  return symbol;
}

// Microsoft C++ ABI: ?name@@ then YA (a global __cdecl function), the result
// (N double, X void), the parameters (PEAU...@@ a pointer to a struct, N double,
// AEAH int&) and @Z.
std::string microsoft_symbol(const Export& entry) {
  std::string symbol = "?" + std::string(entry.name) + "@@YA";
  symbol += entry.shape == Shape::TwoInputsStatus ? "N" : "X";
  symbol += "PEAUrefdll_handle@@";
  symbol += std::string(static_cast<std::size_t>(input_count(entry.shape)), 'N');
  if (entry.shape == Shape::TwoInputsStatus) {
    symbol += "AEAH";
  } else {
    symbol += "PEAU" + std::string(entry.record) + "@RefrigerantProperties@@";
  }
  return symbol + "@Z";
}

std::string symbol_of(const Export& entry) {
  if (entry.linkage == Linkage::Plain) return entry.name;
#if defined(_WIN32)
  return microsoft_symbol(entry);
#else
  return itanium_symbol(entry);
#endif
}

}  // namespace expected
