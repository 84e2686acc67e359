// What every export means and in which unit it answers, made once from the
// export's name and inputs (engine/operations.def, through the host API's own
// table) and the quantities of api/quantities.def.

#include <cstring>
#include <string>
#include <vector>

#include "api/refdll_host.h"

namespace {

// A row of either table below. An empty unit means dimension one, which is how per() reads it.
struct Quantity {
  const char* symbol;
  const char* meaning;
  const char* unit;
};

constexpr Quantity kQuantities[] = {
#define QUANTITY(symbol, meaning, unit) {#symbol, meaning, unit},
#include "api/quantities.def"
};

// The same .def file is read a second time, now for its EXPORT rows. They are keyed by whole
// export names, and describe() looks here before it composes any text.
constexpr Quantity kExports[] = {
#define EXPORT(name, meaning, unit) {#name, meaning, unit},
#include "api/quantities.def"
};

// Linear search where the first matching row wins; null when no row has the symbol.
const Quantity* find(const Quantity* begin, const Quantity* end, const std::string& symbol) {
  for (const Quantity* quantity = begin; quantity != end; ++quantity) {
    if (symbol == quantity->symbol) return quantity;
  }
  return nullptr;
}

const Quantity* quantity_of(const std::string& symbol) {
  return find(std::begin(kQuantities), std::end(kQuantities), symbol);
}

struct Description {
  std::string meaning;
  std::string unit;
  // Tells "no unit to give" apart from the empty unit of a quantity of dimension one.
  bool has_unit = false;
};

bool ends_with(const std::string& text, const std::string& end) {
  // The strict > refuses a text that is nothing but the ending. The length that describe() later
  // computes for the quantity's symbol therefore cannot wrap below zero.
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "J/kg" per "Pa": "J/kg/Pa"; per a quantity of dimension one, the same unit.
std::string per(const std::string& unit, const std::string& by) {
  if (by.empty()) return unit;
  // A divisor that itself holds a slash is bracketed: "J/kg" per "J/kg" gives "J/kg/(J/kg)". An
  // empty unit becomes 1, so per "Pa" it gives "1/Pa".
  return (unit.empty() ? "1" : unit) + "/" +
         (by.find('/') != std::string::npos ? "(" + by + ")" : by);
}

// "(p, x)", and the input other than `one` of two.
std::string pair_of(const std::vector<std::string>& inputs) {
  std::string text = "(";
  for (std::size_t i = 0; i < inputs.size(); ++i) text += (i == 0 ? "" : ", ") + inputs[i];
  return text + ")";
}

// The inputs that a four-input export's suffix names, such as "ph": p and h.
std::vector<std::string> suffix_inputs(const std::string& suffix) {
  // The first match wins, so Ts must stand before T: otherwise "Tsx" would split into T, s and x.
  static const char* const kSymbols[] = {"dTsh", "Ts", "p", "x", "h", "s", "T", "v"};
  std::vector<std::string> inputs;
  for (std::size_t at = 0; at < suffix.size();) {
    bool found = false;
    for (const char* symbol : kSymbols) {
      if (suffix.compare(at, std::strlen(symbol), symbol) == 0) {
        inputs.emplace_back(symbol);
        at += std::strlen(symbol);
        found = true;
        break;
      }
    }
    // One unknown piece voids the whole suffix, so the caller gets an empty list instead of half
    // of the inputs.
    if (!found) return {};
  }
  return inputs;
}

// Tries the readings of a name from the most to the least specific and returns at the first that
// fits. A name that fits none gets an empty meaning and no unit.
Description describe(int id) {
  const std::string name = refdll_export_name(id);
  if (const Quantity* special = find(std::begin(kExports), std::end(kExports), name)) {
    const int shape = refdll_export_shape(id);
    return {special->meaning, special->unit,
            shape != REFDLL_SHAPE_RECORD && shape != REFDLL_SHAPE_TEXT};
  }
  const int shape = refdll_export_shape(id);
  // Splits at the last underscore: "dhdp_px" gives the body "dhdp" and the suffix "px". A name
  // without one is all body.
  const std::size_t split = name.rfind('_');
  const std::string body = split != std::string::npos ? name.substr(0, split) : name;
  const std::string suffix = split != std::string::npos ? name.substr(split + 1) : "";
  std::vector<std::string> inputs;
  for (int i = 0; i < refdll_export_input_count(id); ++i) {
    inputs.emplace_back(refdll_export_input_name(id, i));
  }
  // The host table calls four inputs in1 to in4, which says nothing to a reader, so the two state
  // variables are taken from the suffix instead.
  const bool differential = inputs.size() == 4;
  if (differential) inputs = suffix_inputs(suffix);
  const std::string at = pair_of(inputs);

  if (shape == REFDLL_SHAPE_RECORD) {
    const std::string record = refdll_export_record(id);
    if (body == "px") return {"p and x of the state at " + at, "", false};
    std::string meaning = "the " + record + " record of the state at " + at;
    if (body.find("Dx") != std::string::npos) {
      meaning = "d/dx at constant p of each field of " + meaning;
    } else if (body.find("Dp") != std::string::npos) {
      meaning = "d/dp at constant x of each field of " + meaning;
    } else if (body.find("DF") != std::string::npos) {
      meaning = "the differential of each field of " + meaning + ", from (p, x, dp, dx)";
    }
    return {meaning, "", false};
  }
  if (inputs.empty()) {
    // Looks up the full name, not the body, because an underscore here does not set off any
    // inputs.
    const Quantity* quantity = quantity_of(name);
    if (quantity == nullptr) return {"", "", false};
    return {quantity->meaning, quantity->unit, shape != REFDLL_SHAPE_TEXT};
  }
  if (differential && inputs.size() == 2 && body.size() > 1 && body[0] == 'd') {
    if (const Quantity* quantity = quantity_of(body.substr(1))) {
      // With body "dh" and suffix "px" this reads "dh = (dh/dp)_x dp + (dh/dx)_p dx". The result
      // is a change of h, so it keeps the unit of h.
      const std::string q = body.substr(1), a = inputs[0], b = inputs[1];
      return {"d" + q + " = (d" + q + "/d" + a + ")_" + b + " d" + a + " + (d" + q + "/d" + b +
                  ")_" + a + " d" + b + " at " + at + ", from (" + a + ", " + b + ", d" + a +
                  ", d" + b + "): the differential of " + quantity->meaning,
              quantity->unit, true};
    }
  }
  // Stops a four-input export from reaching the readings below, which would describe it as a
  // function of two inputs.
  if (differential) return {"", "", false};
  // The whole body is tried before it is taken apart as a derivative, so a listed symbol that
  // starts with d keeps its own meaning.
  if (const Quantity* quantity = quantity_of(body)) {
    std::string meaning = body + " at " + at + ": " + quantity->meaning;
    if (refdll_export_has_status(id) == 1) meaning += ", with a status (2 where there is none)";
    return {meaning, quantity->unit, true};
  }
  if (inputs.size() == 2 && body.size() > 1 && body[0] == 'd') {
    for (std::size_t by = 0; by < 2; ++by) {
      const std::string tail = "d" + inputs[by];
      if (!ends_with(body, tail)) continue;
      // For "dhdp" at (p, x) the tail is "dp", and 4 - 1 - 2 leaves one character, "h". The text
      // becomes "(dh/dp) at constant x", and the unit is that of h per that of p.
      const std::string q = body.substr(1, body.size() - 1 - tail.size());
      if (const Quantity* quantity = quantity_of(q)) {
        return {"(d" + q + "/d" + inputs[by] + ") at constant " + inputs[1 - by] + ", at " + at +
                    ": the derivative of " + quantity->meaning,
                per(quantity->unit, quantity_of(inputs[by])->unit), true};
      }
    }
  }
  return {"", "", false};
}

const std::vector<Description>& descriptions() {
  // Built on the first call and not changed afterwards, so the pointers handed out by the two
  // functions below stay valid. Ids are visited in order, which makes the index equal to the id.
  static const std::vector<Description> all = [] {
    std::vector<Description> made;
    for (int id = 0; id < refdll_export_count(); ++id) made.push_back(describe(id));
    return made;
  }();
  return all;
}

}  // namespace

const char* refdll_export_meaning(int id) {
  if (id < 0 || id >= refdll_export_count()) return nullptr;
  return descriptions()[static_cast<std::size_t>(id)].meaning.c_str();
}

const char* refdll_export_unit(int id) {
  if (id < 0 || id >= refdll_export_count()) return nullptr;
  const Description& description = descriptions()[static_cast<std::size_t>(id)];
  // Null means that the export has no unit to give; an empty string means dimension one.
  return description.has_unit ? description.unit.c_str() : nullptr;
}
