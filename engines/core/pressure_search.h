// The search in pressure for a state given by two quantities that fix no
// pressure ((h, s), (h, v), (v, s)): along the path of the flash at p and the
// first quantity, the mismatch of the second falls with p ((∂s/∂p)_h = −v/T,
// (∂v/∂p)_s = −v²/c², (∂v/∂p)_h < 0), so that there is one root, and a state
// that gives both inputs is the state.
#ifndef REFDLL_ENGINES_CORE_PRESSURE_SEARCH_H
#define REFDLL_ENGINES_CORE_PRESSURE_SEARCH_H

#include <cmath>
#include <initializer_list>

#include "engines/core/root_finding.h"

namespace refeng {

// `flash(p)` gives a state (its `exists` false where there is none);
// `mismatch(state, g, slope)` sets g, dimensionless and falling with p, and
// its slope in ln p where the state gives it (NaN otherwise: then a secant),
// and returns false where it has none. The bracket comes from the flashes at
// `nodes` (ascending); where a node without a state lies next to its one
// end, the domain's edge there is bisected for the other. Then Newton's
// method in ln p, or the secant's, with bisection wherever a step would leave
// the bracket or the last did not halve |g|. Each step one flash, at most
// kEdgeSteps + kDirectSteps of them. How it ended (`end`): converged, where
// the state that ends it matches both inputs to `match` in g; no_root, where
// g has one sign over the whole domain (every node has a state, or the edge
// was found to 1e-9 of p), so that, g being monotone, no state has the
// inputs; else no_bracket, left_domain or iteration_cap, which leave it to
// the caller's own search.
template <class State, class Flash, class Mismatch>
State newton_in_ln_p(Flash&& flash, Mismatch&& mismatch, std::initializer_list<double> nodes,
                     double match, SolveEnd& end) {
  constexpr int kDirectSteps = 24, kEdgeSteps = 40;
  auto g_at = [&](double p, double& g, double& slope, State& state) {
    state = flash(p);
    return state.exists && mismatch(state, g, slope) && std::isfinite(g);
  };
  // The bracket in u = ln p: g > 0 at lo (the root above), g < 0 at hi.
  double lo = kNaN, hi = kNaN, g_lo = kNaN, g_hi = kNaN;
  double u = kNaN, g = kNaN, slope = kNaN;
  State state;
  // The nodes without a state next to the bracket's ends.
  double below = kNaN, above = kNaN;
  for (const double p : nodes) {
    double g_p = 0.0, slope_p = 0.0;
    State at;
    if (!g_at(p, g_p, slope_p, at)) {
      if (std::isnan(g)) {
        below = std::log(p);  // the last before any state
      } else if (std::isnan(above)) {
        above = std::log(p);  // the first after one
      }
      continue;
    }
    if (g_p > 0.0) {
      lo = std::log(p), g_lo = g_p;
    } else if (std::isnan(hi)) {
      hi = std::log(p), g_hi = g_p;
    }
    if (std::isnan(g) || std::fabs(g_p) < std::fabs(g)) {
      u = std::log(p), g = g_p, slope = slope_p, state = at;
    }
  }
  // From the bracket's one end towards the node without a state, until a
  // point of the other sign closes it.
  const bool from_hi = std::isnan(lo) && !std::isnan(hi) && !std::isnan(below);
  const bool from_lo = std::isnan(hi) && !std::isnan(lo) && !std::isnan(above);
  // One sign at every node, all with states: none.
  bool settled = std::isnan(below) && std::isnan(above) && !std::isnan(g);
  if (from_hi || from_lo) {
    double inside = from_hi ? hi : lo, outside = from_hi ? below : above;
    for (int i = 0; i < kEdgeSteps && std::isnan(from_hi ? lo : hi); ++i) {
      if (std::fabs(outside - inside) <= 1e-9) {
        settled = true;  // the edge, with no sign change before it
        break;
      }
      const double middle = 0.5 * (inside + outside);
      double g_m = 0.0, slope_m = 0.0;
      State at;
      if (!g_at(std::exp(middle), g_m, slope_m, at)) {
        outside = middle;
        continue;
      }
      (g_m > 0.0 ? lo : hi) = middle;
      (g_m > 0.0 ? g_lo : g_hi) = g_m;
      inside = middle;
      u = middle, g = g_m, slope = slope_m, state = at;
    }
  }
  const bool bracketed = !std::isnan(lo) && !std::isnan(hi) && lo < hi;
  if ((std::isnan(lo) || std::isnan(hi)) && settled && !(std::fabs(g) <= match)) {
    end = SolveEnd::no_root;
    return State{};
  }
  end = bracketed ? SolveEnd::iteration_cap : SolveEnd::no_bracket;
  // The secant's other point: the previous iterate, at first the far end.
  double u_other = g > 0.0 ? hi : lo, g_other = g > 0.0 ? g_hi : g_lo;
  for (int step = 0; bracketed && step < kDirectSteps && !(std::fabs(g) <= match); ++step) {
    double next = u - g / (slope < 0.0 ? slope : (g - g_other) / (u - u_other));
    if (!(next > lo && next < hi) || !(std::fabs(g) <= 0.5 * std::fabs(g_other))) {
      next = 0.5 * (lo + hi);
    }
    if (!(std::fabs(next - u) > 1e-15 * std::fabs(u))) break;
    State at;
    double g_next = 0.0, slope_next = 0.0;
    if (!g_at(std::exp(next), g_next, slope_next, at)) {
      end = SolveEnd::left_domain;
      break;
    }
    (g_next > 0.0 ? lo : hi) = next;
    u_other = u, g_other = g;
    u = next, g = g_next, slope = slope_next, state = at;
  }
  // A node may be the state itself (one at the triple point, below which
  // the flash has none).
  const bool found = std::fabs(g) <= match;
  if (found) end = SolveEnd::converged;
  return found ? state : State{};
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_PRESSURE_SEARCH_H
