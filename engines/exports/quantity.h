// The quantities of a state that the engines answer (quantities.def), by name.
#ifndef REFDLL_ENGINES_EXPORTS_QUANTITY_H
#define REFDLL_ENGINES_EXPORTS_QUANTITY_H

#include "engines/core/phase_values.h"

namespace refeng {

// Unscoped in a namespace of its own, so that record lists can name quantities
// bare; elsewhere they are written Quantity::T.
namespace quantity {
enum Quantity : int {
#define QUANTITY(id, label, unit) id,
#include "engines/exports/quantities.def"
};
}  // namespace quantity
using quantity::Quantity;

// The label of a quantity in record field names: "T [K]".
const char* field_label(Quantity q);

// Whether a single-phase state's quantity needs the saturation at its pressure.
inline bool needs_saturation(Quantity q) {
  switch (q) {
    case Quantity::T:
    case Quantity::p:
    case Quantity::h:
    case Quantity::s:
    case Quantity::u:
    case Quantity::rho:
    case Quantity::v:
    case Quantity::Cp:
    case Quantity::Cv:
    case Quantity::CpCv:
    case Quantity::c:
    case Quantity::n_is:
    case Quantity::mu:
    case Quantity::lambda:
    case Quantity::Pr:
    case Quantity::nu:
    case Quantity::a: return false;
    default: return true;
  }
}

// The quantities of the saturated liquid and vapour at a state's pressure
// (hsl, hsv, ... csv) into `out`; false for every other quantity.
template <class Num>
bool saturated_phase_quantity(Quantity q, const PhaseValues<Num>& liquid,
                              const PhaseValues<Num>& vapour, Num& out) {
  switch (q) {
    case Quantity::hsl: out = liquid.h; return true;
    case Quantity::hsv: out = vapour.h; return true;
    case Quantity::ssl: out = liquid.s; return true;
    case Quantity::ssv: out = vapour.s; return true;
    case Quantity::rhosl: out = liquid.rho; return true;
    case Quantity::rhosv: out = vapour.rho; return true;
    case Quantity::vsl: out = 1.0 / liquid.rho; return true;
    case Quantity::vsv: out = 1.0 / vapour.rho; return true;
    case Quantity::dhlv: out = vapour.h - liquid.h; return true;
    case Quantity::Cpsl: out = liquid.cp; return true;
    case Quantity::Cpsv: out = vapour.cp; return true;
    case Quantity::csl: out = liquid.w; return true;
    case Quantity::csv: out = vapour.w; return true;
    default: return false;
  }
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_EXPORTS_QUANTITY_H
