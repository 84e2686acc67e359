// Labels on a page: the widths of texts, texts broken into lines, and labels
// placed along lines so that none covers another.
#ifndef REFDLL_TOOLS_CHART_LABELS_H
#define REFDLL_TOOLS_CHART_LABELS_H

#include <string>
#include <vector>

#include "tools/chart/sampling.h"

namespace cli::plot {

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

}  // namespace cli::plot

#endif  // REFDLL_TOOLS_CHART_LABELS_H
