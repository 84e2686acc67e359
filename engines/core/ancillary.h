// The sheets' explicit curves: saturation ancillaries (starting values for the
// phase-equilibrium solve) and melting lines.
#ifndef REFDLL_ENGINES_CORE_ANCILLARY_H
#define REFDLL_ENGINES_CORE_ANCILLARY_H

#include "fluids/fluid_table.h"

namespace refeng {

// The ancillary's value at T [Pa or mol/m³]; NaN outside its T_min..T_max or
// above its T_reducing.
double ancillary_value(const AncillaryTable& ancillary, double T);

// The melting pressure at T [Pa] from the part that covers T; NaN where none does.
double melting_pressure(const MeltingLineTable& line, double T);

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_ANCILLARY_H
