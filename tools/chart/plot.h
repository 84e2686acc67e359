// Drawing curves on a page: adaptive sampling of a parametric curve into
// polylines, and labels placed so that none covers another.
#ifndef REFDLL_TOOLS_CHART_PLOT_H
#define REFDLL_TOOLS_CHART_PLOT_H

#include <functional>
#include <string>
#include <vector>

#include "tools/chart/svg.h"

namespace plot {

using svg::Point;
using Polyline = std::vector<Point>;

struct Box {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
  bool contains(Point point) const {
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
  }
};

// A point of a curve on the page, or none where the curve has no state
// (NaN coordinates).
bool drawn(Point point);

// Samples `curve` from parameter `from` to `to` into polylines whose chords
// stay within `tolerance` page units of the curve inside `visible` (outside it
// it matters little). A stretch where the curve has no point ends a polyline;
// where one begins again, another starts. The edge of such a stretch is found
// by bisection, so that a line ends at its last state. A jump that no
// subdivision closes ends the line too, and specks shorter than a page unit
// are dropped: a curve that fails now and then is drawn as the lines it has,
// never as spikes.
std::vector<Polyline> sample(const std::function<Point(double)>& curve, double from, double to,
                             const Box& visible, double tolerance = 0.2);

// The width that `text` takes at `font_size`, as a sans-serif face sets it
// (about 0.6 em a character, a little more for capitals and symbols).
double text_width(const std::string& text, double font_size);

// `text` in lines no wider than `width` at `font_size`, broken at spaces; at
// most `most` lines, the last one cut short with an ellipsis.
std::vector<std::string> wrapped(const std::string& text, double width, double font_size,
                                 std::size_t most);

// A label's text, centred at `centre` and turned by `angle` degrees (the y
// axis points down, so a positive angle turns clockwise).
struct Label {
  std::string text;
  std::string colour;
  Point centre;
  double angle = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// The page's labels: each one is placed only where it covers no label placed
// before, nor a reserved box, and lies inside the area given.
class Labels {
 public:
  Labels(const Box& area, double font_size);

  // Reserves a box that no label may cover (a title block, a legend).
  void reserve(const Box& box);

  // Places `text` on the first candidate position along `line` that is free,
  // turned along the line there: never upside down, and on a line steeper
  // than 80 degrees reading upwards, whichever way the line was drawn. The candidates are the
  // fractions of the line's length in `at`. Returns whether it was placed.
  bool place_along(const Polyline& line, const std::string& text, const std::vector<double>& at,
                   const std::string& colour);

  // Places `text` at `centre`, level, if that is free.
  bool place_at(Point centre, const std::string& text, const std::string& colour);

  const std::vector<Label>& placed() const { return placed_; }

 private:
  bool free(const Label& label) const;

  Box area_;
  double font_size_;
  std::vector<Label> placed_;
  std::vector<Label> reserved_;
};

}  // namespace plot

#endif  // REFDLL_TOOLS_CHART_PLOT_H
