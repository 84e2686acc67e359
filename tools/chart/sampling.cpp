#include "tools/chart/sampling.h"

#include <algorithm>
#include <cmath>

namespace cli::plot {
namespace {

// Subdivisions of one initial interval, at most: 2^14 pieces.
constexpr int kMaxDepth = 14;
constexpr int kInitialIntervals = 32;
// No chord is longer than this, in page units, so that a sampled curve that
// happens to pass its midpoints straight still shows its bends.
constexpr double kMaxChord = 40.0;
// The longest step between two states at the finest subdivision that still
// counts as a curve, in page units.
constexpr double kMaxJump = 2.0;
// Pieces shorter than this, in page units, are islands of states amid
// failures: specks, not lines.
constexpr double kShortestPiece = 1.0;

struct Sample {
  double t;
  Point point;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The distance from `point` to the segment from `a` to `b`.
double distance_to_segment(Point point, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length_squared = dx * dx + dy * dy;
  if (length_squared == 0.0) return distance(point, a);
  const double along =
      std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / length_squared, 0.0, 1.0);
  return distance(point, {a.x + along * dx, a.y + along * dy});
}

// Whether the segment lies wholly beyond one side of the box.
bool beyond(const Box& box, Point a, Point b) {
  return (a.x < box.left && b.x < box.left) || (a.x > box.right && b.x > box.right) ||
         (a.y < box.top && b.y < box.top) || (a.y > box.bottom && b.y > box.bottom);
}

class Sampler {
 public:
  Sampler(const std::function<Point(double)>& curve, const Box& visible, double tolerance)
      : curve_(curve), visible_(visible), tolerance_(tolerance) {}

  Sample at(double t) const { return {t, curve_(t)}; }

  // Appends the samples strictly between `a` and `b` that the curve needs:
  // more where it bends, and bisection towards each edge of a stretch
  // without states, so that a line ends within a sliver of its last state.
  void refine(const Sample& a, const Sample& b, int depth, std::vector<Sample>& out) const {
    const bool a_drawn = drawn(a.point), b_drawn = drawn(b.point);
    if (!a_drawn && !b_drawn) return;
    if (depth >= kMaxDepth) {
      // A step that the finest subdivision cannot close is a jump in the
      // states, not a curve: the line ends there rather than spike.
      if (a_drawn && b_drawn && distance(a.point, b.point) > kMaxJump &&
          !beyond(visible_, a.point, b.point)) {
        out.push_back({0.5 * (a.t + b.t), {NAN, NAN}});
      }
      return;
    }
    const Sample middle = at(0.5 * (a.t + b.t));
    if (a_drawn && b_drawn && drawn(middle.point)) {
      const bool hidden = beyond(visible_, a.point, b.point) &&
                          beyond(visible_, a.point, middle.point) &&
                          beyond(visible_, middle.point, b.point);
      const bool straight = distance_to_segment(middle.point, a.point, b.point) <= tolerance_ &&
                            distance(a.point, b.point) <= kMaxChord;
      // At least one subdivision: a midpoint can lie on the chord by chance.
      if (hidden || (straight && depth >= 1)) return;
    }
    refine(a, middle, depth + 1, out);
    out.push_back(middle);
    refine(middle, b, depth + 1, out);
  }

 private:
  const std::function<Point(double)>& curve_;
  Box visible_;
  double tolerance_;
};

}  // namespace

bool drawn(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

std::vector<Polyline> sample(const std::function<Point(double)>& curve, double from, double to,
                             const Box& visible, double tolerance) {
  const Sampler sampler(curve, visible, tolerance);
  std::vector<Sample> samples = {sampler.at(from)};
  for (int i = 1; i <= kInitialIntervals; ++i) {
    const Sample next =
        sampler.at(i == kInitialIntervals ? to : from + (to - from) * i / kInitialIntervals);
    const Sample previous = samples.back();
    sampler.refine(previous, next, 0, samples);
    samples.push_back(next);
  }
  std::vector<Polyline> lines(1);
  for (const Sample& sample : samples) {
    if (drawn(sample.point)) {
      lines.back().push_back(sample.point);
    } else if (!lines.back().empty()) {
      lines.emplace_back();
    }
  }
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const Polyline& line) {
                               double length = 0.0;
                               for (std::size_t i = 1; i < line.size(); ++i) {
                                 length += distance(line[i - 1], line[i]);
                               }
                               return length < kShortestPiece;
                             }),
              lines.end());
  return lines;
}

}  // namespace cli::plot
