// The fields of every record, in order, as the engines' documentation
// (engines/README.md, Bundles) describes them, written here apart from the
// engines' own list so that a test can hold the engines to it.
//
// A field is named by its quantity: by the name of its scalar export at (p, x)
// where there is one ("hsl" for hsl_px, "drhodp2" for drhodp2_px), else by the
// documentation's own expression ("u", "vsl", "hsv-hsl", "a", "Pr", "nu").
#ifndef REFDLL_TESTS_LIBRARIES_RECORD_LAYOUTS_H
#define REFDLL_TESTS_LIBRARIES_RECORD_LAYOUTS_H

#include <string>
#include <vector>

namespace libraries_test {

struct RecordLayout {
  const char* record;
  std::vector<std::string> fields;
};

inline const std::vector<RecordLayout>& record_layouts() {
  static const std::vector<RecordLayout> layouts = {
      {"GenRefProperties", {"T", "p", "x", "h", "s", "rho", "v", "Ts", "dTsh", "Cp", "CpCv", "c"}},
      {"GenRefPropertiesAll",
       {"T", "p", "x", "h", "s", "rho", "v", "Ts", "dTsh", "Cp", "CpCv", "c", "n_is", "u"}},
      {"SatRefProperties",
       {"Ts", "p", "hsl", "hsv", "ssl", "ssv", "rhosl", "rhosv", "vsl", "vsv", "hsv-hsl", "Cpsl",
        "Cpsv", "csl", "csv"}},
      {"pxProperties", {"p", "x"}},
      {"GenThermalPro", {"T", "h", "rho", "Cp", "lambda", "a"}},
      {"GenTransportPro", {"rho", "Cp", "mu", "lambda", "Pr", "nu", "a"}},
      {"SatThermalPro", {"Ts", "hsl", "hsv", "rhosl", "rhosv", "hsv-hsl"}},
      {"SatTransportPro",
       {"musl", "musv", "lambdasl", "lambdasv", "Prsl", "Prsv", "Cpsl", "Cpsv", "sigma"}},
      // (∂ρ/∂p)_h and (∂ρ/∂h)_p: drhodp_px and drhodh_px.
      {"GenPipePHProperties", {"T", "x", "rho", "drhodp", "drhodh", "mu", "lambda", "Cp"}},
      // (∂h/∂p)_x, (∂h/∂x)_p, (∂ρ/∂p)_x, (∂ρ/∂x)_p: hp_px, hx_px, drhodp2_px, drhodx2_px.
      {"GenPipePXProperties",
       {"T", "h", "rho", "hp", "hx", "drhodp2", "drhodx2", "mu", "lambda", "Cp", "Ts"}},
      {"SatPipeProperties",
       {"Ts", "hsl", "hsv", "rhosl", "rhosv", "musl", "musv", "lambdasl", "lambdasv", "Cpsl",
        "sigma"}},
      {"GenPipev2Properties", {"T", "h", "rho", "mu", "lambda", "Cp"}},
  };
  return layouts;
}

// The layout of a record type; null for one without named quantities
// (ConcentrationProperties).
inline const RecordLayout* record_layout(const std::string& record) {
  for (const RecordLayout& layout : record_layouts()) {
    if (layout.record == record) return &layout;
  }
  return nullptr;
}

// Transport quantities, which a library may leave unmodelled (NaN).
inline bool is_transport(const std::string& quantity) {
  for (const char* name : {"mu", "lambda", "a", "Pr", "nu", "musl", "musv", "lambdasl", "lambdasv",
                           "Prsl", "Prsv", "sigma"}) {
    if (quantity == name) return true;
  }
  return false;
}

// Quantities that only exist below the critical pressure, where the state has
// a saturation.
inline bool needs_saturation(const std::string& quantity) {
  return quantity == "x" || quantity == "Ts" || quantity == "dTsh";
}

// Quantities that are positive wherever they are finite.
inline bool is_positive(const std::string& quantity) {
  for (const char* name :
       {"T",     "p",   "rho",  "v",    "Cp",       "CpCv",     "c",    "n_is", "Ts",     "rhosl",
        "rhosv", "vsl", "vsv",  "Cpsl", "Cpsv",     "csl",      "csv",  "mu",   "lambda", "a",
        "Pr",    "nu",  "musl", "musv", "lambdasl", "lambdasv", "Prsl", "Prsv"}) {
    if (quantity == name) return true;
  }
  return false;
}

}  // namespace libraries_test

#endif  // REFDLL_TESTS_LIBRARIES_RECORD_LAYOUTS_H
