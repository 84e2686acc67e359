/*
 * Finds functions by symbol name in the loaded refdll library or in a refrigerant module, and
 * calls exports through pointers cast to the signature that their shape stands for. call_export
 * gets its address from refdll_symbol and passes doubles back as bits, so a comparison can tell
 * -0.0 from 0.0 and one NaN from another. fresh_probe clears a probe engine, so that what it logs
 * afterwards belongs to the calls that follow.
 */
#include "support/library.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace support {

void* refdll_symbol(const std::string& symbol) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("refdll.dll"), symbol.c_str()));
#else
  // dladdr turns the address of refdll_load into the path of the file that holds it. RTLD_NOLOAD
  // then asks for the copy already in memory, which also keeps this lookup out of the counts in
  // load_log. The static does this once per process.
  static void* const library = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&refdll_load), &info);
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  }();
  return library != nullptr ? dlsym(library, symbol.c_str()) : nullptr;
#endif
}

void* module_symbol(void* module, const char* symbol) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), symbol));
#else
  return dlsym(module, symbol);
#endif
}

// The handle must hold a probe engine, because probe_of casts without checking. The engine is
// reset in place, so references taken earlier see the cleared state too.
probe::Engine& fresh_probe(refdll_handle* handle) {
  probe::Engine& engine = probe_of(handle);
  engine.calls = 0;
  std::memset(engine.calls_at, 0, sizeof engine.calls_at);
  engine.last = probe::Call{};
  engine.control = probe::Control{};
  return engine;
}

std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double from_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Result call_export(const expected::Export& entry, refdll_handle* handle, const double* in,
                   double* record, int* status) {
  using expected::Shape;
  void* const symbol = refdll_symbol(expected::symbol_of(entry));
  if (symbol == nullptr) throw std::logic_error("not exported: " + expected::symbol_of(entry));
  // Records and int& travel as pointers in every calling convention of x86-64.
  using Handle = refdll_handle*;
  // Only the field that fits the shape is filled; bundles leave all of them at their defaults and
  // write to `record` instead.
  Result result;
  switch (entry.shape) {
    case Shape::Constant:
      result.bits = bits_of(reinterpret_cast<double (*)(Handle)>(symbol)(handle));
      break;
    case Shape::Text:
      result.text = reinterpret_cast<const char* (*)(Handle)>(symbol)(handle);
      break;
    case Shape::Count: result.count = reinterpret_cast<int (*)(Handle)>(symbol)(handle); break;
    case Shape::OneInput:
      result.bits = bits_of(reinterpret_cast<double (*)(Handle, double)>(symbol)(handle, in[0]));
      break;
    case Shape::TwoInputs:
      result.bits = bits_of(
          reinterpret_cast<double (*)(Handle, double, double)>(symbol)(handle, in[0], in[1]));
      break;
    case Shape::FourInputs:
      result.bits = bits_of(reinterpret_cast<double (*)(Handle, double, double, double, double)>(
          symbol)(handle, in[0], in[1], in[2], in[3]));
      break;
    case Shape::TwoInputsStatus:
      result.bits = bits_of(reinterpret_cast<double (*)(Handle, double, double, int*)>(symbol)(
          handle, in[0], in[1], status));
      break;
    // Neither bundle form is handed `status`; only TwoInputsStatus takes it.
    case Shape::Bundle:
    case Shape::BundleNoStatus:
      reinterpret_cast<void (*)(Handle, double, double, double*)>(symbol)(handle, in[0], in[1],
                                                                          record);
      break;
    case Shape::FourInputBundle:
      reinterpret_cast<void (*)(Handle, double, double, double, double, double*)>(symbol)(
          handle, in[0], in[1], in[2], in[3], record);
      break;
  }
  return result;
}

int report_to_stderr(const char* format, ...) {
  // The format goes out as plain text first, its conversions unexpanded: "bad %d" with 7 prints
  // "bad %d|bad 7". The count returned covers only the part after the bar.
  std::fprintf(stderr, "%s|", format);
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  return written;
}

}  // namespace support
