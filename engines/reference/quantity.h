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

}  // namespace refeng

#endif  // REFDLL_ENGINES_REFERENCE_QUANTITY_H
