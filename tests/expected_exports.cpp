#include "expected_exports.h"

namespace expected {
namespace {

// Itanium C++ ABI: a source name is its length followed by its text.
std::string source_name(const std::string& name) { return std::to_string(name.size()) + name; }

// The declared forms: handle pointer, the doubles, then int& or a pointer to a
// RefrigerantProperties record.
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

}  // namespace

std::string symbol_of(const Export& entry) {
  if (entry.linkage == Linkage::Plain) return entry.name;
  return itanium_symbol(entry);
}

}  // namespace expected
