// The interface between refdll and the refrigerant libraries it loads.
//
// A refrigerant library exports
//
//     extern "C" Refrigerant* createRefrigerant();
//
// (REFDLL_ENGINE_EXPORT marks it for export) and returns an engine that lives
// until the process ends: refdll calls the factory once per refrigerant name and
// never destroys the engine. refdll calls the engine's operations by slot, their
// position in the declaration below, with the host's inputs unchanged.
//
// The class is a binary contract with libraries built by other compilers, so it
// is one interface of pure virtual operations in slot order, with no data, no
// base, no virtual destructor and no overloaded names; every C++ ABI lays such a
// class out the same way. An engine derives from it and overrides every
// operation, the six unused slots included.
//
// Calls by shape (see operations.def for the rows):
//   scalars       return the quantity, in the engine's units;
//   queries       return a constant or range value (double), a count (int), or
//                 NUL-terminated text (const char*) that the engine owns and keeps
//                 valid and unchanged while it lives;
//   status ops    x_pv, x_pdTsh, x_ps receive the host's own status variable;
//   bundles       receive a record with every double 0.0 and a status of 0, may
//                 write the record's doubles and the status, nothing beyond;
//                 refdll then copies the record to the host and drops the status.
// Whatever an operation throws reaches the host.
#ifndef REFDLL_ENGINE_REFRIGERANT_H
#define REFDLL_ENGINE_REFRIGERANT_H

#include "../records/records.h"

#if defined(_WIN32)
#define REFDLL_ENGINE_EXPORT __declspec(dllexport)
#else
#define REFDLL_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

class Refrigerant {
 public:
#define REFDLL_UNUSED(slot) virtual void unusedSlot##slot() = 0;
#define REFDLL_QUERY(slot, family, Result, name) virtual Result name() = 0;
#define REFDLL_ONE_INPUT(slot, family, name, a) virtual double name(double a) = 0;
#define REFDLL_TWO_INPUTS(slot, family, name, a, b) virtual double name(double a, double b) = 0;
#define REFDLL_FOUR_INPUTS(slot, family, name) \
  virtual double name(double in1, double in2, double in3, double in4) = 0;
#define REFDLL_WITH_STATUS(slot, family, name, a, b) \
  virtual double name(double a, double b, int& status) = 0;
#define REFDLL_BUNDLE(slot, family, linkage, name, a, b, Record, copied) \
  virtual void name(double a, double b, RefrigerantProperties::Record& record, int& status) = 0;
#define REFDLL_FOUR_INPUT_BUNDLE(slot, family, linkage, name, Record, copied) \
  virtual void name(double in1, double in2, double in3, double in4,           \
                    RefrigerantProperties::Record& record, int& status) = 0;
#define REFDLL_BUNDLE_NO_STATUS(slot, family, linkage, name, a, b, Record, copied) \
  virtual void name(double a, double b, RefrigerantProperties::Record& record) = 0;
#include "operations.def"

 protected:
  // Engines are never destroyed through this interface.
  ~Refrigerant() = default;
};

using CreateRefrigerantFunction = Refrigerant* (*)();

// Optional second export of a refrigerant library, for hosts that label what
// they print:
//
//     extern "C" const char* getRecordFieldNames(const char* record_type);
//
// For a record type named as in records.def ("SatRefProperties", ...) it
// returns the names of the record's doubles with their units, comma-separated,
// one entry per double in order ("T [K],p [Pa],hl [J/kg],..."); an entry is
// empty where the engine leaves that double unused. It returns null for a
// record type it does not name. The text is the library's and never changes.
// refdll's exports never call it; the host API's refdll_field_name reads it
// from the library's own exports only.
using RecordFieldNamesFunction = const char* (*)(const char* record_type);
inline constexpr const char kRecordFieldNamesSymbol[] = "getRecordFieldNames";

namespace refdll_engine_checks {

// Each row names its slot; the table must list them in order, with none missing.
constexpr int declared_slots[] = {
#define REFDLL_UNUSED(slot) slot,
#define REFDLL_QUERY(slot, ...) slot,
#define REFDLL_ONE_INPUT(slot, ...) slot,
#define REFDLL_TWO_INPUTS(slot, ...) slot,
#define REFDLL_FOUR_INPUTS(slot, ...) slot,
#define REFDLL_WITH_STATUS(slot, ...) slot,
#define REFDLL_BUNDLE(slot, ...) slot,
#define REFDLL_FOUR_INPUT_BUNDLE(slot, ...) slot,
#define REFDLL_BUNDLE_NO_STATUS(slot, ...) slot,
#include "operations.def"
};

constexpr bool slots_in_order() {
  for (int position = 0; position < static_cast<int>(sizeof declared_slots / sizeof(int));
       ++position) {
    if (declared_slots[position] != position) return false;
  }
  return true;
}

static_assert(sizeof declared_slots / sizeof(int) == 270, "the engine has 270 slots");
static_assert(slots_in_order(), "operations.def rows must stand at their slots");

}  // namespace refdll_engine_checks

#endif  // REFDLL_ENGINE_REFRIGERANT_H
