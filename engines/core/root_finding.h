// The one-dimensional searches the flashes use. Every search is bracketed and
// capped, so none can run away or loop forever, and each says why it ended
// (Solve): a root, or which of the ways a search can fail. Solves of a system
// (the blends' phase equilibrium) say the same by a SolveOutcome.
#ifndef REFDLL_ENGINES_CORE_ROOT_FINDING_H
#define REFDLL_ENGINES_CORE_ROOT_FINDING_H

#include <cmath>
#include <limits>
#include <utility>

namespace refeng {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr int kMaxIterations = 80;
inline constexpr double kRelativeTolerance = 1e-14;
// A Newton step this small, following one a thousand times larger, leaves an
// error of order its square.
inline constexpr double kQuadraticStep = 1e-8;

// Why a solve ended.
enum class SolveEnd : unsigned char {
  converged,      // at a root, to the rounding of the inputs
  no_bracket,     // the function has one sign at both ends of the interval
  no_root,        // a search over an interval found no change of sign
  left_domain,    // the function could not be evaluated where the search went
  singular,       // the slope (the Jacobian) had no inverse
  iteration_cap,  // no convergence within the iterations allowed
  trivial,        // a system of coexisting phases converged to phases that
                  // coincide, or that are not both mechanically stable
};

// The result of a solve: the root where it converged, else NaN, and why it
// ended. It reads as its root, so that a caller that needs only the number
// keeps a double.
struct Solve {
  double x = kNaN;
  SolveEnd end = SolveEnd::iteration_cap;

  static Solve root(double at) { return {at, SolveEnd::converged}; }
  static Solve failed(SolveEnd why) { return {kNaN, why}; }
  bool converged() const { return end == SolveEnd::converged; }
  operator double() const { return x; }
};

// How the solve of a system ended, whose unknowns the caller holds and the
// solve updates in place: true where it converged.
struct SolveOutcome {
  SolveEnd end = SolveEnd::iteration_cap;

  bool converged() const { return end == SolveEnd::converged; }
  explicit operator bool() const { return converged(); }
};

// The stopping rule of Newton's method, on the size of a step relative to its
// variable's scale: a step at or below the tolerance has converged, even one
// that rounds to nothing; so has a small step while the steps shrink
// quadratically (this one at most `contraction` times the one before), after
// which the error is below the rounding; and, where a floor is set, a step
// below it that no longer halves, after `settle` iterations: the rounding of
// the equations then stops the steps shrinking (flat isotherms near the
// critical point). At most `iterations` steps.
struct NewtonStop {
  int iterations = kMaxIterations;
  double tolerance = kRelativeTolerance;
  double quadratic_step = kQuadraticStep;
  double contraction = 1e-3;
  double stall = 0.0;
  int settle = 0;

  bool converged(double step, double scale, double previous_step, int iteration) const {
    return step <= tolerance * scale ||
           (step <= quadratic_step * scale && step <= contraction * previous_step) ||
           (iteration >= settle && step >= 0.5 * previous_step && step < stall * scale);
  }
};

// A root of f in [a, b], where f(a) and f(b) have opposite signs (fa, fb given).
// f(x, value, slope) sets f and its derivative and returns false where f cannot
// be evaluated. Newton steps, with bisection wherever a step leaves the
// bracket (as a step from a singular slope does).
template <class F>
Solve newton_in_bracket(F&& f, double a, double fa, double b, double fb, double x) {
  if (fa == 0.0) return Solve::root(a);
  if (fb == 0.0) return Solve::root(b);
  if (!(fa * fb < 0.0)) return Solve::failed(SolveEnd::no_bracket);
  constexpr NewtonStop kStop;
  double previous_step = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kStop.iterations; ++i) {
    if (!(x >= std::fmin(a, b) && x <= std::fmax(a, b))) x = 0.5 * (a + b);
    double value = 0.0, slope = 0.0;
    if (!f(x, value, slope)) return Solve::failed(SolveEnd::left_domain);
    if (value == 0.0) return Solve::root(x);
    if ((value < 0.0) == (fa < 0.0)) {
      a = x;
      fa = value;
    } else {
      b = x;
      fb = value;
    }
    double next = x - value / slope;
    // The stopping rule ends the search, unless f is still far from zero, on
    // the scale of its value at the bracket's other end: there a step is small
    // because the slope is singular (cp at the critical point, h along the
    // critical isobar), and f at the step's end tells whether it is a root.
    const double step = std::fabs(next - x);
    if (kStop.converged(step, std::fabs(x), previous_step, i)) {
      const double other = x == a ? fb : fa;
      if (std::fabs(value) <= 1e-3 * std::fabs(other)) return Solve::root(next);
      double at_next = 0.0, slope_next = 0.0;
      if (next != x && f(next, at_next, slope_next) &&
          (at_next == 0.0 || (at_next < 0.0) != (value < 0.0) ||
           std::fabs(at_next) <= 1e-3 * std::fabs(value))) {
        return Solve::root(next);
      }
      next = 0.5 * (a + b);
    }
    previous_step = step;
    if (!(next > std::fmin(a, b) && next < std::fmax(a, b))) next = 0.5 * (a + b);
    if (std::fabs(b - a) <= kRelativeTolerance * std::fabs(x)) return Solve::root(next);
    x = next;
  }
  return Solve::failed(SolveEnd::iteration_cap);
}

// A root of g in [a, b] without derivatives (the Illinois form of regula
// falsi), where g(a) and g(b) have opposite signs. g returns NaN where it
// cannot be evaluated.
template <class G>
Solve regula_falsi(G&& g, double a, double ga, double b, double gb) {
  if (ga == 0.0) return Solve::root(a);
  if (gb == 0.0) return Solve::root(b);
  if (!(ga * gb < 0.0)) return Solve::failed(SolveEnd::no_bracket);
  int side = 0;
  double previous = kNaN;
  for (int i = 0; i < kMaxIterations; ++i) {
    double x = (a * gb - b * ga) / (gb - ga);
    if (!(x > std::fmin(a, b) && x < std::fmax(a, b))) x = 0.5 * (a + b);
    // An iterate that no longer moves is the root to the rounding of g, if g
    // changes sign within that rounding; where g steps between the ends of
    // the bracket by many orders of magnitude (a liquid's v, flat in p, next
    // to the two-phase v) it stalls far from the root, and the bracket is
    // bisected instead.
    if (std::fabs(x - previous) <= kRelativeTolerance * std::fabs(x)) {
      if (std::fabs(b - a) <= 8.0 * kRelativeTolerance * std::fabs(x)) return Solve::root(x);
      const bool near_a = previous == a;
      const double probe = previous + (near_a ? b - a : a - b) / std::fabs(b - a) * 4.0 *
                                          kRelativeTolerance * std::fabs(previous);
      const double g_probe = g(probe);
      if (std::isnan(g_probe)) return Solve::root(x);
      const double g_near = near_a ? ga : gb;
      if (g_probe == 0.0 || (g_probe < 0.0) != (g_near < 0.0)) return Solve::root(x);
      (near_a ? a : b) = probe;
      (near_a ? ga : gb) = g_probe;
      x = 0.5 * (a + b);
    }
    previous = x;
    const double gx = g(x);
    if (std::isnan(gx)) return Solve::failed(SolveEnd::left_domain);
    if (gx == 0.0 || std::fabs(b - a) <= kRelativeTolerance * std::fabs(x)) return Solve::root(x);
    if ((gx < 0.0) == (gb < 0.0)) {
      b = x;
      gb = gx;
      if (side == -1) ga *= 0.5;
      side = -1;
    } else {
      a = x;
      ga = gx;
      if (side == 1) gb *= 0.5;
      side = 1;
    }
  }
  return Solve::failed(SolveEnd::iteration_cap);
}

// Where g, defined at `inside` and not at `outside`, stops being defined:
// bisection in log x, returning the last point found inside, with g there.
// It stops early at a point where g has the sign opposite to `g_other` (g at
// another point inside): a root then lies between the two, and the edge is
// not needed.
template <class G>
double edge_of_domain(G&& g, double inside, double outside, double g_other, double& g_edge) {
  g_edge = g(inside);
  for (int i = 0; i < 60; ++i) {
    const double middle = std::sqrt(inside * outside);
    const double g_middle = g(middle);
    if (std::isnan(g_middle)) {
      outside = middle;
    } else {
      inside = middle;
      g_edge = g_middle;
      if ((g_middle < 0.0) != (g_other < 0.0)) break;
    }
    // The edge to 1e-9: a root closer to it than that is not told apart.
    if (std::fabs(outside - inside) <= 1e-9 * inside) break;
  }
  return inside;
}

// Two roots within one cell of a grid: where |g| dips between the nodes a, m,
// b (g of one sign at all three, smallest at m), a golden-section search for
// the minimum of |g| in ln x looks for a point of the other sign; from there,
// the first root. NaN where |g| stays away from 0.
template <class G>
Solve root_in_dip(G&& g, double a, double ga, double b) {
  constexpr double kGolden = 0.6180339887498949;
  double u = std::log(a), w = std::log(b);
  double left = w - kGolden * (w - u), right = u + kGolden * (w - u);
  double g_left = g(std::exp(left)), g_right = g(std::exp(right));
  for (int i = 0; i < 60 && std::isfinite(g_left) && std::isfinite(g_right); ++i) {
    for (const auto& [x, gx] : {std::pair{left, g_left}, std::pair{right, g_right}}) {
      if ((gx < 0.0) != (ga < 0.0)) return regula_falsi(g, a, ga, std::exp(x), gx);
    }
    if (w - u <= 1e-12 * std::fabs(w) + 1e-15) break;
    if (std::fabs(g_left) < std::fabs(g_right)) {
      w = right, right = left, g_right = g_left;
      left = w - kGolden * (w - u), g_left = g(std::exp(left));
    } else {
      u = left, left = right, g_left = g_right;
      right = u + kGolden * (w - u), g_right = g(std::exp(right));
    }
  }
  return Solve::failed(SolveEnd::no_root);
}

// The first root of g on [lo, hi] (0 < lo < hi) counted from lo, found on a
// logarithmic grid of `points` nodes (at most 64) and then refined; NaN where g
// changes sign nowhere. Where g is undefined (NaN) the grid looks for the edge
// of where it is defined, so that a root next to that edge is not missed; where
// no node changes sign, the dips of |g| between nodes (and in the last cell)
// are searched for a pair of roots that one cell holds.
template <class G>
Solve first_root_on_log_grid(G&& g, double lo, double hi, int points) {
  constexpr int kMaxPoints = 64;
  points = points > kMaxPoints ? kMaxPoints : points;
  const double step = std::log(hi / lo) / (points - 1);
  double nodes[kMaxPoints], values[kMaxPoints];
  double previous_x = kNaN, previous_g = kNaN;
  auto sign_change = [](double a, double b) { return (a < 0.0) != (b < 0.0); };
  // The edge is known to 1e-9 of itself: a root within that band is at the
  // edge, where g's line from the node inside changes sign across the band
  // (a state on the edge itself, as at the triple point, lies there).
  // The slope there is g's own over one band inwards (a secant to the node may
  // be several times off it, where g curves between them).
  // `outward` is +1 where the domain ends above the edge, −1 where below (the
  // node inside may be the edge itself).
  auto root_at_edge = [&](double edge, double g_edge, double node, double g_node, double outward) {
    const double band = 1e-9 * edge * outward;
    const double g_inward = g(edge - band);
    const double slope =
        std::isfinite(g_inward) ? (g_edge - g_inward) / band : (g_node - g_edge) / (node - edge);
    return sign_change(g_edge + slope * band, g_edge) || g_edge == 0.0;
  };
  // A root at the edge, where a state of the inputs lies on the edge itself
  // (the triple point, T_min): the edge bisected on to the rounding, since
  // 1e-9 of the pressure is a large step of the state there; the root itself
  // where g changes sign on the way.
  auto refined_edge = [&](double edge, double g_edge, double outward) -> Solve {
    double inside = edge, outside = edge * (1.0 + 1e-9 * outward);
    for (int i = 0; i < 40 && std::fabs(outside - inside) > 1e-15 * inside; ++i) {
      const double middle = 0.5 * (inside + outside);
      const double g_middle = g(middle);
      if (std::isnan(g_middle)) {
        outside = middle;
        continue;
      }
      if (sign_change(g_edge, g_middle)) return regula_falsi(g, inside, g_edge, middle, g_middle);
      inside = middle;
      g_edge = g_middle;
    }
    return Solve::root(inside);
  };
  for (int i = 0; i < points; ++i) {
    const double x = i + 1 == points ? hi : lo * std::exp(step * i);
    double gx = g(x);
    nodes[i] = x;
    values[i] = gx;
    if (gx == 0.0) return Solve::root(x);
    if (std::isnan(gx) && !std::isnan(previous_g)) {
      // Leaving the domain: the last defined point takes this node's place.
      double g_edge = 0.0;
      const double edge = edge_of_domain(g, previous_x, x, previous_g, g_edge);
      if (sign_change(previous_g, g_edge))
        return regula_falsi(g, previous_x, previous_g, edge, g_edge);
      if (root_at_edge(edge, g_edge, previous_x, previous_g, 1.0))
        return refined_edge(edge, g_edge, 1.0);
      // Two roots between the last node and the edge: a hump of g there.
      const Solve paired = root_in_dip(g, previous_x, previous_g, edge);
      if (paired.converged()) return paired;
      previous_g = kNaN;
      continue;
    }
    if (std::isnan(gx)) continue;
    if (std::isnan(previous_g) && i > 0) {
      // Entering the domain: compare with its first point.
      const double before = lo * std::exp(step * (i - 1));
      double g_edge = 0.0;
      const double edge = edge_of_domain(g, x, before, gx, g_edge);
      if (!sign_change(g_edge, gx) && root_at_edge(edge, g_edge, x, gx, -1.0))
        return refined_edge(edge, g_edge, -1.0);
      previous_x = edge;
      previous_g = g_edge;
    }
    if (!std::isnan(previous_g) && sign_change(previous_g, gx)) {
      return regula_falsi(g, previous_x, previous_g, x, gx);
    }
    previous_x = x;
    previous_g = gx;
  }
  for (int i = 1; i + 1 < points; ++i) {
    const double a = values[i - 1], m = values[i], b = values[i + 1];
    if (!(std::isfinite(a) && std::isfinite(m) && std::isfinite(b))) continue;
    if ((a < 0.0) != (m < 0.0) || (b < 0.0) != (m < 0.0)) continue;
    if (!(std::fabs(m) < std::fabs(a) && std::fabs(m) <= std::fabs(b))) continue;
    const Solve root = root_in_dip(g, nodes[i - 1], a, nodes[i + 1]);
    if (root.converged()) return root;
  }
  // |g| still falling at hi: the dip may lie within the last cell.
  const double a = values[points - 2], b = values[points - 1];
  if (std::isfinite(a) && std::isfinite(b) && (a < 0.0) == (b < 0.0) &&
      std::fabs(b) < std::fabs(a)) {
    return root_in_dip(g, nodes[points - 2], a, nodes[points - 1]);
  }
  return Solve::failed(SolveEnd::no_root);
}

// The first root of g on [lo, hi] (0 < lo < hi) counted from lo, where g's
// slope is known too: g(x, value, slope) sets both and returns false where g
// cannot be evaluated. On a logarithmic grid of `points` nodes; between two
// nodes whose slopes differ in sign g has an extremum, which is found and
// both sides searched, so that a pair of roots around it is not missed.
// Where g is undefined the nodes are skipped, and the cells that enter or
// leave its domain are searched from the domain's edge (bisected to 1e-9 of
// itself), so that roots next to the edge are not; NaN where no root is found.
template <class G>
Solve first_root_with_slopes(G&& g, double lo, double hi, int points) {
  auto defined = [&](double x, double& value, double& slope) {
    return g(x, value, slope) && std::isfinite(value) && std::isfinite(slope);
  };
  auto value_at = [&](double x) {
    double value = 0.0, slope = 0.0;
    return g(x, value, slope) ? value : kNaN;
  };
  auto slope_at = [&](double x) {
    double value = 0.0, slope = 0.0;
    return g(x, value, slope) ? slope : kNaN;
  };
  auto sign_change = [](double a, double b) {
    return a == 0.0 || b == 0.0 || (a < 0.0) != (b < 0.0);
  };
  // The last point of the domain from `inside` towards `outside`, with g there.
  auto edge = [&](double inside, double outside, double& value, double& slope) {
    defined(inside, value, slope);
    for (int i = 0; i < 60 && std::fabs(outside - inside) > 1e-9 * inside; ++i) {
      const double middle = std::sqrt(inside * outside);
      double g_middle = 0.0, slope_middle = 0.0;
      if (defined(middle, g_middle, slope_middle)) {
        inside = middle, value = g_middle, slope = slope_middle;
      } else {
        outside = middle;
      }
    }
    return inside;
  };
  // The first root between a and b, nodes of one piece of the domain.
  auto root_in_cell = [&](double a, double g_a, double slope_a, double b, double g_b,
                          double slope_b) -> Solve {
    double e = kNaN, g_e = kNaN;
    if ((slope_a < 0.0) != (slope_b < 0.0)) {
      e = regula_falsi(slope_at, a, slope_a, b, slope_b);
      g_e = value_at(e);
    }
    if (!std::isnan(g_e)) {
      if (sign_change(g_a, g_e)) return regula_falsi(value_at, a, g_a, e, g_e);
      if (sign_change(g_e, g_b)) return regula_falsi(value_at, e, g_e, b, g_b);
    } else if (sign_change(g_a, g_b)) {
      return regula_falsi(value_at, a, g_a, b, g_b);
    }
    return Solve::failed(SolveEnd::no_root);
  };
  const double step = std::log(hi / lo) / (points - 1);
  double a = kNaN, g_a = kNaN, slope_a = kNaN, previous = kNaN;
  for (int i = 0; i < points; ++i) {
    const double b = i + 1 == points ? hi : lo * std::exp(step * i);
    double g_b = 0.0, slope_b = 0.0;
    if (!defined(b, g_b, slope_b)) {
      if (!std::isnan(a)) {  // leaving the domain
        double g_edge = 0.0, slope_edge = 0.0;
        const double at = edge(a, b, g_edge, slope_edge);
        if (at != a) {
          const Solve root = root_in_cell(a, g_a, slope_a, at, g_edge, slope_edge);
          if (root.converged()) return root;
        }
      }
      a = kNaN, previous = b;
      continue;
    }
    if (std::isnan(a) && !std::isnan(previous)) {  // entering the domain
      a = edge(b, previous, g_a, slope_a);
      if (g_a == 0.0) return Solve::root(a);
    }
    if (!std::isnan(a) && a != b) {
      const Solve root = root_in_cell(a, g_a, slope_a, b, g_b, slope_b);
      if (root.converged()) return root;
    } else if (g_b == 0.0) {
      return Solve::root(b);
    }
    a = b, g_a = g_b, slope_a = slope_b, previous = b;
  }
  return Solve::failed(SolveEnd::no_root);
}

}  // namespace refeng

#endif  // REFDLL_ENGINES_CORE_ROOT_FINDING_H
