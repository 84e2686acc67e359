// A small writer of plain SVG 1.1: groups, lines, polylines, rectangles,
// circles and text, with nothing a renderer would have to fetch.
#ifndef REFDLL_TOOLS_CHART_SVG_H
#define REFDLL_TOOLS_CHART_SVG_H

#include <sstream>
#include <string>
#include <vector>

namespace cli::svg {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// `text` with the characters that XML reserves written as references.
std::string escaped(const std::string& text);

// A coordinate or length with at most two decimals, the way SVG reads it.
std::string number(double value);

// name="value" with a leading space, the value escaped.
std::string attribute(const std::string& name, const std::string& value);
std::string attribute(const std::string& name, double value);

class Document {
 public:
  Document(double width, double height, const std::string& title);

  // Everything between open and close belongs to a <g> with these attributes.
  void open(const std::string& attributes);
  void close();

  void line(Point from, Point to, const std::string& attributes);
  void polyline(const std::vector<Point>& points, const std::string& attributes);
  void rectangle(Point corner, double width, double height, const std::string& attributes);
  void circle(Point centre, double radius, const std::string& attributes);
  void text(Point at, const std::string& text, const std::string& attributes);
  // Any other element, written as given.
  void element(const std::string& markup);

  // The finished document.
  std::string finished();

 private:
  std::ostringstream out_;
  int open_groups_ = 0;
};

}  // namespace cli::svg

#endif  // REFDLL_TOOLS_CHART_SVG_H
