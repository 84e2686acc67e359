/*
 * Builds an SVG page as text in a single stream, in the order of the calls, so later shapes paint
 * over earlier ones. The constructor writes the XML header and the root element, each drawing call
 * appends one element, and finished() ends the page. Coordinates go through number() and text
 * through escaped(), but ready-made attribute strings and markup are written as given.
 */
#include "tools/chart/svg.h"

#include <cmath>
#include <cstdio>

namespace cli::svg {

// Expects raw text: a string escaped twice has its ampersands escaped again. UTF-8 bytes pass
// through unchanged.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

std::string attribute(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + escaped(value) + "\"";
}

std::string attribute(const std::string& name, double value) {
  return attribute(name, number(value));
}

Document::Document(double width, double height, const std::string& title) {
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" << attribute("width", width)
       << attribute("height", height)
       << attribute("viewBox", "0 0 " + number(width) + " " + number(height)) << ">\n"
       << "<title>" << escaped(title) << "</title>\n";
}

void Document::open(const std::string& attributes) {
  out_ << "<g" << attributes << ">\n";
  ++open_groups_;
}

void Document::close() {
  out_ << "</g>\n";
  --open_groups_;
}

void Document::line(Point from, Point to, const std::string& attributes) {
  out_ << "<line" << attribute("x1", from.x) << attribute("y1", from.y) << attribute("x2", to.x)
       << attribute("y2", to.y) << attributes << "/>\n";
}

void Document::polyline(const std::vector<Point>& points, const std::string& attributes) {
  out_ << "<polyline" << attributes << " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    out_ << (i == 0 ? "" : " ") << number(points[i].x) << ',' << number(points[i].y);
  }
  out_ << "\"/>\n";
}

void Document::rectangle(Point corner, double width, double height, const std::string& attributes) {
  out_ << "<rect" << attribute("x", corner.x) << attribute("y", corner.y)
       << attribute("width", width) << attribute("height", height) << attributes << "/>\n";
}

void Document::circle(Point centre, double radius, const std::string& attributes) {
  out_ << "<circle" << attribute("cx", centre.x) << attribute("cy", centre.y)
       << attribute("r", radius) << attributes << "/>\n";
}

void Document::text(Point at, const std::string& text, const std::string& attributes) {
  out_ << "<text" << attribute("x", at.x) << attribute("y", at.y) << attributes << ">"
       << escaped(text) << "</text>\n";
}

void Document::element(const std::string& markup) { out_ << markup << "\n"; }

// Closes the groups still open, then the root element. Call it once, after all drawing, because
// each call appends another closing root tag.
std::string Document::finished() {
  while (open_groups_ > 0) close();
  out_ << "</svg>\n";
  return out_.str();
}

}  // namespace cli::svg
