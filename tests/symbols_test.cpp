// The refdll library exports exactly its interface: the expected exports under
// their expected symbols, refdll_load and refdll_unload, the functions of the
// host API, and nothing else.

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>

#include <fstream>
#endif

namespace {

#if defined(_WIN32)

const unsigned char* refdll_image() {
  return reinterpret_cast<const unsigned char*>(GetModuleHandleA("refdll.dll"));
}

const IMAGE_DATA_DIRECTORY& directory_of(const unsigned char* base, int entry) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

// The names in the export directory of the loaded refdll.dll.
std::vector<std::string> exported_functions() {
  const unsigned char* base = refdll_image();
  std::vector<std::string> names;
  if (base == nullptr) return names;
  const IMAGE_DATA_DIRECTORY& directory = directory_of(base, IMAGE_DIRECTORY_ENTRY_EXPORT);
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* name_addresses = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + name_addresses[i]));
  }
  // Every exported address must be code, not data: exports that point into
  // the export directory itself would be forwarders.
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);
  return names;
}

// refdll.dll needs nothing but KERNEL32 and the C runtime: no libstdc++,
// libgcc or winpthread DLL travels with it.
TEST(Symbols, LibraryImportsOnlyKernel32AndTheCRuntime) {
  const unsigned char* base = refdll_image();
  ASSERT_NE(base, nullptr);
  const IMAGE_DATA_DIRECTORY& directory = directory_of(base, IMAGE_DIRECTORY_ENTRY_IMPORT);
  std::set<std::string> imported;
  for (const auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    imported.insert(name);
  }
  imported.erase("KERNEL32.DLL");
  for (const char* runtime : {"MSVCRT.DLL", "UCRTBASE.DLL", "VCRUNTIME140.DLL"}) {
    imported.erase(runtime);
  }
  for (const std::string& name : imported) {
    if (name.rfind("API-MS-WIN-CRT-", 0) != 0) ADD_FAILURE() << "refdll.dll imports " << name;
  }
}

#else

// The defined function symbols of the library file's .dynsym; anything defined
// there that is no function fails the test.
std::vector<std::string> exported_functions() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&refdll_load), &info);
  std::ifstream file(info.dli_fname != nullptr ? info.dli_fname : "", std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const char* strings = image.data() + sections[sections[i].sh_link].sh_offset;
    const auto* table = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    for (std::size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s) {
      if (table[s].st_shndx == SHN_UNDEF) continue;
      const char* name = strings + table[s].st_name;
      EXPECT_EQ(ELF64_ST_TYPE(table[s].st_info), STT_FUNC)
          << name << " is exported but no function";
      names.emplace_back(name);
    }
  }
  return names;
}

#endif

// The host API of api/refdll_host.h, as its documentation lists it.
const char* const kHostFunctions[] = {
    "refdll_version",
    "refdll_try_load",
    "refdll_fluid_count",
    "refdll_fluid_name",
    "refdll_fluid_kind",
    "refdll_fluid_aliases",
    "refdll_export_count",
    "refdll_export_id",
    "refdll_export_name",
    "refdll_export_slot",
    "refdll_export_shape",
    "refdll_export_input_count",
    "refdll_export_input_name",
    "refdll_export_record",
    "refdll_export_outputs",
    "refdll_export_has_status",
    "refdll_record_doubles",
    "refdll_field_name",
    "refdll_call",
    "refdll_call_batch",
    "refdll_text",
};

TEST(Symbols, LibraryExportsExactlyItsInterface) {
  const std::vector<std::string> functions = exported_functions();
  ASSERT_FALSE(functions.empty());

  // The 266 of the interface, then the host API.
  std::set<std::string> wanted = {"refdll_load", "refdll_unload"};
  for (const expected::Export& entry : expected::kExports)
    wanted.insert(expected::symbol_of(entry));
  ASSERT_EQ(wanted.size(), 266u);
  wanted.insert(std::begin(kHostFunctions), std::end(kHostFunctions));
  ASSERT_EQ(wanted.size(), 266u + 21u);

  const std::set<std::string> exported(functions.begin(), functions.end());
  EXPECT_EQ(exported.size(), functions.size()) << "a name is exported twice";
  for (const std::string& name : wanted) EXPECT_EQ(exported.count(name), 1u) << "missing: " << name;
  for (const std::string& name : exported) EXPECT_EQ(wanted.count(name), 1u) << "extra: " << name;
}

}  // namespace
