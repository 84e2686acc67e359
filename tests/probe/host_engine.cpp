// A refrigerant library for the tests of the host API: an engine that throws on
// some inputs, reports statuses, and names the doubles of two records.
//
//   T_px = p + 10 x; throws std::domain_error for p < 0, and an int for a NaN p
//   x_pv = p v, status 5 where v <= 0
//   computeSatValues_px: field i (from 0) = p + i, status 2 where x > 1; throws
//     std::runtime_error for p < 0
//   computeGenValues_ph: field i = p + h + i, all 14 (the export copies 8)
//   getName "host check", getVersionInfo throws, getRefComNum 3, pc 4e6
// Everything else answers "not modelled".

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "examples/unmodelled_engine.h"

namespace {

using RefrigerantProperties::GenRefPropertiesAll;
using RefrigerantProperties::SatRefProperties;

template <typename Record>
void fill_from(double base, Record& record) {
  for (int i = 0; i < static_cast<int>(sizeof record / sizeof(double)); ++i) {
    record.field[i] = base + i;
  }
}

class HostCheckEngine final : public UnmodelledEngine {
 public:
  double T_px(double p, double x) override {
    if (p < 0) throw std::domain_error("negative pressure");
    if (std::isnan(p)) throw 42;
    return p + 10 * x;
  }

  double x_pv(double p, double v, int& status) override {
    if (v <= 0) status = 5;
    return p * v;
  }

  void computeSatValues_px(double p, double x, SatRefProperties& record, int& status) override {
    if (p < 0) throw std::runtime_error("no saturation below zero pressure");
    fill_from(p, record);
    if (x > 1) status = 2;
  }

  void computeGenValues_ph(double p, double h, GenRefPropertiesAll& record, int&) override {
    fill_from(p + h, record);
  }

  const char* getName() override { return "host check"; }
  const char* getVersionInfo() override { throw std::runtime_error("no version to give"); }
  int getRefComNum() override { return 3; }
  double pc() override { return 4.0e6; }
};

}  // namespace

extern "C" REFDLL_ENGINE_EXPORT Refrigerant* createRefrigerant() {
  static HostCheckEngine engine;
  return &engine;
}

// Names for two records: SatRefProperties leaves its third double unnamed and
// names only the first four.
extern "C" REFDLL_ENGINE_EXPORT const char* getRecordFieldNames(const char* record_type) {
  if (std::strcmp(record_type, "SatRefProperties") == 0) return "T [K],p [Pa],,hv [J/kg]";
  if (std::strcmp(record_type, "pxProperties") == 0) return "p [Pa],x [-]";
  return nullptr;
}
