#include "tools/chart/plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace plot {
namespace {

constexpr double kPi = 3.14159265358979323846;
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

// The corners of a label's box.
std::array<Point, 4> corners(const Label& label) {
  const double radians = label.angle * kPi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  const double w = 0.5 * label.width, h = 0.5 * label.height;
  std::array<Point, 4> out;
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const double x = signs[i][0] * w, y = signs[i][1] * h;
    out[i] = {label.centre.x + x * c - y * s, label.centre.y + x * s + y * c};
  }
  return out;
}

// Whether two turned boxes overlap: the separating axis test on their edges.
bool overlap(const Label& a, const Label& b) {
  const std::array<Point, 4> ca = corners(a), cb = corners(b);
  for (const std::array<Point, 4>* box : {&ca, &cb}) {
    for (int edge = 0; edge < 2; ++edge) {
      const Point p = (*box)[edge], q = (*box)[edge + 1];
      const double ax = q.y - p.y, ay = p.x - q.x;  // the edge's normal
      double min_a = INFINITY, max_a = -INFINITY, min_b = INFINITY, max_b = -INFINITY;
      for (const Point& corner : ca) {
        const double along = corner.x * ax + corner.y * ay;
        min_a = std::min(min_a, along);
        max_a = std::max(max_a, along);
      }
      for (const Point& corner : cb) {
        const double along = corner.x * ax + corner.y * ay;
        min_b = std::min(min_b, along);
        max_b = std::max(max_b, along);
      }
      if (max_a < min_b || max_b < min_a) return false;
    }
  }
  return true;
}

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

Labels::Labels(const Box& area, double font_size) : area_(area), font_size_(font_size) {}

void Labels::reserve(const Box& box) {
  Label label;
  label.centre = {0.5 * (box.left + box.right), 0.5 * (box.top + box.bottom)};
  label.width = box.right - box.left;
  label.height = box.bottom - box.top;
  reserved_.push_back(label);
}

double text_width(const std::string& text, double font_size) {
  double em = 0.0;
  for (char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
    em += (c >= 'A' && c <= 'Z') || c >= 0x80 ? 0.72 : (c == ' ' || c == '.') ? 0.34 : 0.62;
  }
  return em * font_size;
}

std::vector<std::string> wrapped(const std::string& text, double width, double font_size,
                                 std::size_t most) {
  std::vector<std::string> lines(1);
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const std::string longer = lines.back().empty() ? word : lines.back() + " " + word;
    if (text_width(longer, font_size) <= width || lines.back().empty()) {
      lines.back() = longer;
    } else if (lines.size() < most) {
      lines.push_back(word);
    } else {
      while (!lines.back().empty() && text_width(lines.back() + " …", font_size) > width) {
        lines.back().pop_back();
      }
      lines.back() += " …";
      break;
    }
  }
  return lines;
}

bool Labels::free(const Label& label) const {
  for (const Point& corner : corners(label)) {
    if (!area_.contains(corner)) return false;
  }
  for (const std::vector<Label>* others : {&placed_, &reserved_}) {
    for (const Label& other : *others) {
      if (overlap(label, other)) return false;
    }
  }
  return true;
}

bool Labels::place_at(Point centre, const std::string& text, const std::string& colour) {
  Label label{
      text, colour, centre, 0.0, text_width(text, font_size_) + 0.4 * font_size_, 1.3 * font_size_};
  if (!free(label)) return false;
  placed_.push_back(label);
  return true;
}

bool Labels::place_along(const Polyline& line, const std::string& text,
                         const std::vector<double>& at, const std::string& colour) {
  std::vector<double> lengths = {0.0};
  for (std::size_t i = 1; i < line.size(); ++i) {
    lengths.push_back(lengths.back() + distance(line[i - 1], line[i]));
  }
  const double width = text_width(text, font_size_) + 0.4 * font_size_;
  for (double fraction : at) {
    const double target = fraction * lengths.back();
    const auto after = std::lower_bound(lengths.begin(), lengths.end(), target);
    if (after == lengths.begin() || after == lengths.end()) continue;
    const std::size_t i = static_cast<std::size_t>(after - lengths.begin());
    const Point a = line[i - 1], b = line[i];
    const double share = (target - lengths[i - 1]) / std::max(lengths[i] - lengths[i - 1], 1e-9);
    Label label{text, colour, {a.x + share * (b.x - a.x), a.y + share * (b.y - a.y)},
                0.0,  width,  1.3 * font_size_};
    // The direction over the label's own width, so that one short kink does
    // not turn it.
    const auto point_at = [&](double length) {
      const double clamped = std::clamp(length, 0.0, lengths.back());
      const auto it = std::lower_bound(lengths.begin(), lengths.end(), clamped);
      const std::size_t j =
          std::max<std::size_t>(1, static_cast<std::size_t>(it - lengths.begin()));
      const double s = (clamped - lengths[j - 1]) / std::max(lengths[j] - lengths[j - 1], 1e-9);
      return Point{line[j - 1].x + s * (line[j].x - line[j - 1].x),
                   line[j - 1].y + s * (line[j].y - line[j - 1].y)};
    };
    const Point before = point_at(target - 0.5 * width),
                beyond_label = point_at(target + 0.5 * width);
    double angle = std::atan2(beyond_label.y - before.y, beyond_label.x - before.x) * 180.0 / kPi;
    // Never upside down, and a steep line's label reads upwards whichever way
    // the line runs, so that neighbouring lines' labels read alike.
    if (angle > 80.0) angle -= 180.0;
    if (angle <= -100.0) angle += 180.0;
    label.angle = angle;
    if (free(label)) {
      placed_.push_back(label);
      return true;
    }
  }
  return false;
}

}  // namespace plot
