// The refdll library's dynamic symbol table holds exactly its interface: the
// expected exports under their expected symbols, refdll_load and refdll_unload.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/library.h"

namespace {

struct Symbol {
  std::string name;
  unsigned char type;
};

std::string library_file() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&refdll_load), &info);
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

// The defined symbols of an ELF64 file's .dynsym, read from the file itself.
std::vector<Symbol> defined_dynamic_symbols(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::vector<Symbol> symbols;
  if (image.size() < sizeof(Elf64_Ehdr)) return symbols;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const char* names = image.data() + sections[sections[i].sh_link].sh_offset;
    const auto* table = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (std::size_t s = 0; s < count; ++s) {
      if (table[s].st_shndx == SHN_UNDEF) continue;
      symbols.push_back(
          {names + table[s].st_name, static_cast<unsigned char>(ELF64_ST_TYPE(table[s].st_info))});
    }
  }
  return symbols;
}

TEST(Symbols, LibraryExportsExactlyItsInterface) {
  const std::vector<Symbol> symbols = defined_dynamic_symbols(library_file());
  ASSERT_FALSE(symbols.empty()) << library_file();

  std::set<std::string> wanted = {"refdll_load", "refdll_unload"};
  for (const expected::Export& entry : expected::kExports)
    wanted.insert(expected::symbol_of(entry));
  ASSERT_EQ(wanted.size(), 266u);

  std::set<std::string> exported;
  for (const Symbol& symbol : symbols) {
    exported.insert(symbol.name);
    EXPECT_EQ(symbol.type, STT_FUNC) << symbol.name << " is exported but is no function";
  }
  for (const std::string& name : wanted) EXPECT_EQ(exported.count(name), 1u) << "missing: " << name;
  for (const std::string& name : exported) EXPECT_EQ(wanted.count(name), 1u) << "extra: " << name;
}

}  // namespace
