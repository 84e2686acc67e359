/*
 * Estimates how wide texts come out, breaks them into lines and finds room for labels, each
 * treated as a turned box. A candidate's box takes its width from the estimate, is tested against
 * the area, the labels placed so far and the reserved boxes, and is stored only if it passes. A
 * stored label is not moved again, so the order of the calls decides which label gets a contested
 * place. Boxes should be reserved first, since reserving one does not look back at labels already
 * placed.
 */
#include "tools/chart/labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace cli::plot {
namespace {

constexpr double kPi = 3.14159265358979323846;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The corners of a label's box.
std::array<Point, 4> corners(const Label& label) {
  const double radians = label.angle * kPi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  const double w = 0.5 * label.width, h = 0.5 * label.height;
  std::array<Point, 4> out;
  // The corners go round the box, so that neighbours in the array share an edge; overlap() relies
  // on this order.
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
    // Two neighbouring edges of each box are enough: the opposite ones are parallel and would give
    // the same axes again.
    for (int edge = 0; edge < 2; ++edge) {
      const Point p = (*box)[edge], q = (*box)[edge + 1];
      // The normal is not scaled to length 1, which does no harm as both boxes are projected on
      // the same one.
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
      // One axis with a gap proves the boxes apart. The comparison is strict, so boxes that just
      // touch count as overlapping.
      if (max_a < min_b || max_b < min_a) return false;
    }
  }
  return true;
}

}  // namespace

Labels::Labels(const Box& area, double font_size) : area_(area), font_size_(font_size) {}

void Labels::reserve(const Box& box) {
  // A reserved box becomes a level label without text, so that free() can test it like the others.
  // It is kept out of placed_, which placed() hands out.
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
    // A character of several bytes is counted once, at its first byte, as 0.72. "x = 0.1" comes to
    // 4 times 0.62 and 3 times 0.34, so 3.5 em, or 35 at a font size of 10.
    em += (c >= 'A' && c <= 'Z') || c >= 0x80 ? 0.72 : (c == ' ' || c == '.') ? 0.34 : 0.62;
  }
  return em * font_size;
}

std::vector<std::string> wrapped(const std::string& text, double width, double font_size,
                                 std::size_t most) {
  // Starting with one empty line keeps lines.back() valid; a text without words returns that empty
  // line.
  std::vector<std::string> lines(1);
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const std::string longer = lines.back().empty() ? word : lines.back() + " " + word;
    // A word that is too wide by itself is not broken: it stays whole on its line, which is then
    // wider than `width`.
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
  // The area is an upright box, so a label with all four corners inside lies inside as a whole.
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
  // The box is a little larger than the text, which keeps neighbours apart: a text 35 wide at font
  // size 10 takes 39 by 13.
  Label label{
      text, colour, centre, 0.0, text_width(text, font_size_) + 0.4 * font_size_, 1.3 * font_size_};
  if (!free(label)) return false;
  placed_.push_back(label);
  return true;
}

bool Labels::place_along(const Polyline& line, const std::string& text,
                         const std::vector<double>& at, const std::string& colour) {
  // lengths[i] is the distance along the line from its start to point i. For (0,0), (10,0),
  // (10,30) it is 0, 10, 40; the fraction 0.5 gives the target 20, which lies a third of the way
  // along the second segment, at (10,10).
  std::vector<double> lengths = {0.0};
  for (std::size_t i = 1; i < line.size(); ++i) {
    lengths.push_back(lengths.back() + distance(line[i - 1], line[i]));
  }
  const double width = text_width(text, font_size_) + 0.4 * font_size_;
  for (double fraction : at) {
    const double target = fraction * lengths.back();
    const auto after = std::lower_bound(lengths.begin(), lengths.end(), target);
    // Skips a target at the very start or beyond the end, where no segment leads up to it. An
    // empty line or a single point has length 0 and so gets no label.
    if (after == lengths.begin() || after == lengths.end()) continue;
    const std::size_t i = static_cast<std::size_t>(after - lengths.begin());
    const Point a = line[i - 1], b = line[i];
    const double share = (target - lengths[i - 1]) / std::max(lengths[i] - lengths[i - 1], 1e-9);
    Label label{text, colour, {a.x + share * (b.x - a.x), a.y + share * (b.y - a.y)},
                0.0,  width,  1.3 * font_size_};
    // The direction over the label's own width, so that one short kink does
    // not turn it.
    const auto point_at = [&](double length) {
      // Near an end of the line the label reaches past it; the direction is then taken over the
      // part that exists.
      const double clamped = std::clamp(length, 0.0, lengths.back());
      const auto it = std::lower_bound(lengths.begin(), lengths.end(), clamped);
      // Length 0 finds entry 0, which has no point before it, so the first segment is used
      // instead.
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
    // Both steps together leave an angle above -100 and up to 80: 90 becomes -90, 170 becomes -10
    // and -120 becomes 60.
    if (angle <= -100.0) angle += 180.0;
    label.angle = angle;
    if (free(label)) {
      placed_.push_back(label);
      return true;
    }
  }
  return false;
}

}  // namespace cli::plot
