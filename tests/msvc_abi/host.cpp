// A host built for the Microsoft ABI (clang for the MSVC target, lld-link, no C
// runtime) that imports refdll through refdll.lib, as an MSVC-built program
// does, and checks each family against the Microsoft ABI engine (engine.cpp):
// an answer of 1000 slot + inputs shows the right operation was reached.
//
//   msvc_host           checks, exit status 0 or 3
//   msvc_host missing   loads a refrigerant without a library: refdll ends it
//   msvc_host nofactory loads a library without createRefrigerant

#include "api/refdll.h"

extern "C" {
int _fltused = 0;
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned status);
__declspec(dllimport) const char* __stdcall GetCommandLineA();

// What the compiler may call for loops and copies, without a C runtime.
void* memset(void* target, int value, decltype(sizeof 0) size) {
  for (auto* byte = static_cast<unsigned char*>(target); size-- != 0;)
    *byte++ = static_cast<unsigned char>(value);
  return target;
}
void* memcpy(void* target, const void* source, decltype(sizeof 0) size) {
  auto* to = static_cast<unsigned char*>(target);
  for (auto* from = static_cast<const unsigned char*>(source); size-- != 0;) *to++ = *from++;
  return target;
}
}

namespace {

void write(const char* text) {
  unsigned long length = 0, written = 0;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, length, &written, nullptr);
}

// The error reporter: "format|message", the message with %s replaced by the
// one string argument.
int report(const char* format, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, format);
  write(format);
  write("|");
  for (const char* c = format; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      write(__builtin_va_arg(arguments, const char*));
      ++c;
    } else {
      const char one[2] = {*c, '\0'};
      write(one);
    }
  }
  __builtin_va_end(arguments);
  write("\n");
  return 0;
}

refdll_callbacks reporting{nullptr, &report};
int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    write("failed: ");
    write(what);
    write("\n");
    ++failures;
  }
}

bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// Every field i of a record filled at `slot` reads 1000 slot + i, for the
// first `copied`; the rest keep the host's -1.
template <typename Record>
bool filled(const Record& record, int slot, unsigned copied) {
  for (unsigned i = 0; i < sizeof record / sizeof(double); ++i) {
    if (record.field[i] != (i < copied ? 1000.0 * slot + i : -1.0)) return false;
  }
  return true;
}

template <typename Record>
Record unfilled() {
  Record record;
  for (double& field : record.field) field = -1.0;
  return record;
}

// A two-input bundle into a host record of -1s.
template <typename Record>
void check_bundle(void (*bundle)(refdll_handle*, double, double, Record*), refdll_handle* engine,
                  int slot, unsigned copied, const char* what) {
  Record record = unfilled<Record>();
  bundle(engine, 1.0, 2.0, &record);
  check(filled(record, slot, copied), what);
}

void check_every_family() {
  refdll_handle* engine = refdll_load("msvc_engine", &reporting);
  check(engine == refdll_load("msvc_engine", nullptr), "one handle per name");

  check(T_px(engine, 1.0, 2.0) == 3.0, "T_px reaches slot 0");
  check(cliq_px(engine, 1.0, 2.0) == 236003.0, "cliq_px reaches slot 236");
  check(dTglide_p(engine, 5.0) == 14005.0, "dTglide_p reaches slot 14");
  check(x_ph(engine, 1.0, 2.0) == 70003.0, "x_ph reaches slot 70");
  check(p_Tx(engine, 1.0, 2.0) == 101003.0, "p_Tx reaches slot 101");
  check(dcsvdx_px(engine, 1.0, 2.0) == 69003.0, "dcsvdx_px reaches slot 69");
  check(dxdh_ph(engine, 1.0, 2.0) == 267003.0, "dxdh_ph reaches slot 267");
  check(pc(engine) == 104000.0 && dpc(engine) == 269000.0, "pc and dpc");
  check(getRefComNum(engine) == 223, "getRefComNum");
  check(same_text(getName(engine), "Microsoft ABI engine"), "getName");
  check(dT_px(engine, 1.0, 2.0, 3.0, 4.0) == 240010.0, "dT_px reaches slot 240");

  int status = -1;
  check(x_pv(engine, 1.0, 2.0, status) == 191003.0 && status == 191, "x_pv and its status");
  status = -1;
  check(x_ps(engine, 1.0, 2.0, status) == 197003.0 && status == 197, "x_ps and its status");

  namespace rp = RefrigerantProperties;
  check_bundle<rp::GenRefProperties>(&computeGenValues_px, engine, 133, 12, "computeGenValues_px");
  check_bundle<rp::GenRefPropertiesAll>(&computeGenValues_ph, engine, 145, 8,
                                        "computeGenValues_ph copies 8 of 14");
  check_bundle<rp::SatRefProperties>(&computeSatValues_px, engine, 135, 15, "computeSatValues_px");
  check_bundle<rp::pxProperties>(&px_Th, engine, 153, 2, "px_Th");
  check_bundle<rp::GenThermalPro>(&computeGenThermalValues_px, engine, 140, 6,
                                  "computeGenThermalValues_px");
  check_bundle<rp::SatTransportPro>(&computeSatTransportValues_px, engine, 143, 9,
                                    "computeSatTransportValues_px");
  check_bundle<rp::ConcentrationProperties>(&computeConcentration_px, engine, 144, 40,
                                            "computeConcentration_px");
  auto pipe = unfilled<RefrigerantProperties::SatPipeProperties>();
  ComputeDFSatValuesPipe_px(engine, 1.0, 2.0, 3.0, 4.0, &pipe);
  check(filled(pipe, 250, 11), "ComputeDFSatValuesPipe_px");
  refdll_unload();
  check(T_px(engine, 1.0, 2.0) == 3.0, "T_px after refdll_unload");
}

// The last word of the command line.
const char* mode() {
  const char* line = GetCommandLineA();
  const char* last = line;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == ' ' && c[1] != ' ' && c[1] != '\0') last = c + 1;
  }
  return last;
}

}  // namespace

extern "C" void host_main() {
  const char* requested = mode();
  if (same_text(requested, "missing")) refdll_load("no_such_engine", &reporting);
  if (same_text(requested, "nofactory")) refdll_load("nofactory", &reporting);
  check_every_family();
  write(failures == 0 ? "all families came back right\n" : "some families came back wrong\n");
  ExitProcess(failures == 0 ? 0 : 3);
}
