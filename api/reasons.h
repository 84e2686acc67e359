// Why a call gave no state: worked out after the fact, from the inputs, their
// names and the engine's own limits (Tlow, Thigh, Tc, pc, its name and number
// of components), so that a NaN or a nonzero status reaches the host with a
// reason and no engine needs to keep one. Nothing here is shared between
// threads.
#ifndef REFDLL_API_REASONS_H
#define REFDLL_API_REASONS_H

#include "api/message.h"
#include "engine/refrigerant.h"

namespace refdll {

// The inputs of a call that failed, as the export names them.
struct FailedCall {
  const char* export_name;
  const char* const* input_names;  // input_count names: "p", "x"; "in1" ... "in4"
  int input_count;
  const double* inputs;
  int status;  // the engine's: 0 where it answered NaN
};

// Adds to `message` why `engine` gave no state for `call`: the first input
// outside the engine's limits ("T = 20 K is below Tlow = 169.85 K of R134a"),
// a saturation asked for above the critical point, a transport property of a
// blend, or else that the library has no state there.
void explain_failure(Message& message, Refrigerant* engine, const FailedCall& call);

}  // namespace refdll

#endif  // REFDLL_API_REASONS_H
