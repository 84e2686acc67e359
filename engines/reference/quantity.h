// The quantities of a state that the engines answer (quantities.def), by name.
#ifndef REFDLL_ENGINES_REFERENCE_QUANTITY_H
#define REFDLL_ENGINES_REFERENCE_QUANTITY_H

namespace refeng {

// Unscoped in a namespace of its own, so that record lists can name quantities
// bare; elsewhere they are written Quantity::T.
namespace quantity {
enum Quantity : int {
#define QUANTITY(id, label, unit) id,
#include "engines/reference/quantities.def"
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

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_QUANTITY_H
