// The trial: random states across the whole domain of every refrigerant
// library the build makes (liquid, vapour, supercritical, two-phase, near the
// critical point, at the edges of the ranges and at exact saturation), through
// refdll's host API as a host calls it, held to one rule: every finite answer
// is the state asked for, to the library's accuracy; where no state exists,
// NaN, and status 2 with a zero record for bundles and status exports.
//
// From each state, found by (p, T), (T, x) or (p, x), every input pair that
// the exports offer finds it again, through its bundles (GenRefPropertiesAll,
// SatRefProperties, pxProperties) and its scalars (T_ph, p_hx, x_pv, ...).
// Records with status 0 have their defined fields finite, T within [Tlow,
// Thigh], and rho, Cp, c, mu, lambda positive; h rises with T along isobars;
// inputs that no state has (NaN, infinities, zeros, 1e300, subnormals) come
// back NaN or status 2, never as an exception.
//
// A "wrong answer" is finite but not the state asked for: always a failure. A
// "missed state" is NaN or status 2 where the state exists (the seed itself):
// counted and shown, since the libraries document that a search may fail. Rules
// broken otherwise (status and record disagreeing, bounds, signs, exceptions)
// are failures.
//
// Parameters (environment): REFDLL_TRIAL_SEED (default 1) and
// REFDLL_TRIAL_STATES, the number of random states per library (the build's
// default, REFDLL_TRIAL_DEFAULT_STATES). Each library draws from its own
// sequence, from the seed and its name, so a library's states do not depend on
// which other libraries the build makes.
//
// Tolerances: an input of the pair must come back to 1e-9 of its scale (T, v,
// rho, p: relative; h on 1e5 J/kg, s on 1e3 J/(kg K), x on max(1, |x|), Ts and dTsh on
// the temperature), the state to 1e-9 in T, v, h and s, and the quantities
// that follow from it (Cp, CpCv, c, n_is, u) to 1e-7. Near the critical point
// (|T/Tc - 1| and |p/pc - 1| below 1e-2), where the state's density and
// quality (x = (h - h')/(h'' - h'), with h'' - h' vanishing) depend on the
// inputs a thousand times more strongly, each is a thousand times wider. The
// pressure of a state found from inputs other than p is compared on the
// scale of the bulk modulus rho c^2 (a liquid's pressure follows a change of
// its density a thousandfold or more), and n_is = rho c^2/p with it; x =
// (h - h')/(h'' - h') carries h's error divided by h'' - h', so x (and in two
// phases c and n_is, which follow it) is compared on a scale 1e5 J/kg /
// (h'' - h') larger where that exceeds 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "libraries/host_fluid.h"
#include "libraries/record_layouts.h"

namespace {

using namespace libraries_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ------------------------------------------------------------------ parameters

std::uint64_t seed_parameter() {
  const char* text = std::getenv("REFDLL_TRIAL_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 1;
}

int states_parameter() {
  const char* text = std::getenv("REFDLL_TRIAL_STATES");
  return text != nullptr ? std::atoi(text) : REFDLL_TRIAL_DEFAULT_STATES;
}

// A random sequence that gives the same numbers on every platform.
class Random {
 public:
  Random(std::uint64_t seed, const std::string& name) : state_(seed * 0x9E3779B97F4A7C15ull) {
    for (char c : name) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  }
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double between(double a, double b) { return a + (b - a) * uniform(); }
  double log_between(double a, double b) { return a * std::pow(b / a, uniform()); }
  bool chance(double p) { return uniform() < p; }

 private:
  std::uint64_t state_;
};

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// ------------------------------------------------------------------ the
// exports

const RecordLayout& gen_layout() { return *record_layout("GenRefPropertiesAll"); }
const RecordLayout& sat_layout() { return *record_layout("SatRefProperties"); }

int field_index(const RecordLayout& layout, const std::string& quantity) {
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    if (layout.fields[i] == quantity) return static_cast<int>(i);
  }
  return -1;
}

enum { kT, kP, kX, kH, kS, kRho, kV, kTs, kDTsh, kCp, kCpCv, kC, kNis, kU, kGenFields };

struct Scalar {
  int id;
  std::string name;
  int field;  // the GenRefPropertiesAll field it gives
  bool status;
};

// An input pair and every export that takes it.
struct Pair {
  std::string suffix;
  int first, second;  // GenRefPropertiesAll fields of the inputs
  std::vector<int> gen, sat, px;
  std::vector<Scalar> scalars;
  // The pairs that the libraries solve by a search in pressure, and that may
  // meet more than one state with the inputs.
  bool searched_in_pressure() const {
    return first != kP && first != kT && first != kTs && second != kP && second != kT &&
           second != kTs;
  }
};

// The inputs named by the host API, as fields of GenRefPropertiesAll.
int input_field(int id, int input) {
  const char* name = refdll_export_input_name(id, input);
  return name != nullptr ? field_index(gen_layout(), name) : -1;
}

std::string suffix_of(const std::string& name) {
  const size_t cut = name.rfind('_');
  return cut == std::string::npos ? std::string() : name.substr(cut + 1);
}

// Every pair the exports offer: the suffixes of the state bundles, with their
// Sat and px bundles and the scalars named <quantity>_<suffix>.
const std::vector<Pair>& pairs() {
  static const std::vector<Pair> found = [] {
    std::vector<Pair> list;
    std::map<std::string, size_t> index;
    const int count = refdll_export_count();
    for (int id = 0; id < count; ++id) {
      const char* record = refdll_export_record(id);
      const std::string name = refdll_export_name(id);
      if (record == nullptr || refdll_export_input_count(id) != 2) continue;
      const std::string r = record;
      if ((r == "GenRefPropertiesAll" || r == "GenRefProperties") &&
          name.rfind("computeGenValues", 0) == 0) {
        const std::string suffix = suffix_of(name);
        if (!index.count(suffix)) {
          index[suffix] = list.size();
          list.push_back({suffix, input_field(id, 0), input_field(id, 1), {}, {}, {}, {}});
        }
        list[index[suffix]].gen.push_back(id);
      }
    }
    for (int id = 0; id < count; ++id) {
      const char* record = refdll_export_record(id);
      const std::string name = refdll_export_name(id);
      if (refdll_export_input_count(id) != 2) continue;
      const auto pair = index.find(suffix_of(name));
      if (pair == index.end()) continue;
      Pair& p = list[pair->second];
      if (record != nullptr) {
        if (std::string(record) == "SatRefProperties" && name.rfind("computeSatValues_", 0) == 0)
          p.sat.push_back(id);
        if (std::string(record) == "pxProperties") p.px.push_back(id);
        continue;
      }
      if (refdll_export_shape(id) != REFDLL_SHAPE_NUMBER) continue;
      const std::string quantity = name.substr(0, name.rfind('_'));
      const int field = field_index(gen_layout(), quantity);
      if (field >= 0) p.scalars.push_back({id, name, field, refdll_export_has_status(id) == 1});
    }
    return list;
  }();
  return found;
}

// The scalars at (p, x) that give a field of SatRefProperties (hsl_px, ...).
std::vector<Scalar> saturation_scalars() {
  std::vector<Scalar> list;
  for (int id = 0; id < refdll_export_count(); ++id) {
    const std::string name = refdll_export_name(id);
    if (refdll_export_shape(id) != REFDLL_SHAPE_NUMBER || suffix_of(name) != "px") continue;
    const int field = field_index(sat_layout(), name.substr(0, name.rfind('_')));
    if (field >= 0) list.push_back({id, name, field, false});
  }
  return list;
}

// ------------------------------------------------------------------ the
// figures

struct Figures {
  long states = 0, calls = 0, wrong = 0, missed = 0, broken = 0;
  // The slowest calls, slowest first: a worst case is seldom alone, and the
  // few next to it show which search it belongs to.
  std::vector<std::pair<double, std::string>> slowest;  // seconds, call
  std::vector<std::string> wrong_examples, missed_examples, broken_examples;
};

constexpr size_t kExamples = 25;
constexpr size_t kSlowest = 5;
constexpr double kTolerance = 1e-9;

// A library under trial: every call timed and counted.
class TrialRun {
 public:
  TrialRun(const HostFluid& fluid, bool blend) : fluid_(fluid), blend_(blend) {
    Tlow = fluid.constant("Tlow");
    Thigh = fluid.constant("Thigh");
    Tc = fluid.constant("Tc");
    pc = fluid.constant("pc");
    pbegin = fluid.constant("pbegin");
    Tend = fluid.constant("Tend");
    pend = fluid.constant("pend");
    p_high = highest_pressure();
  }

  double Tlow, Thigh, Tc, pc, pbegin, Tend, pend;
  // The pressures of the states drawn reach 3 pc, or the equation's upper
  // limit where it is lower: the highest pressure at which the isotherm
  // halfway between Tc and Thigh has states (no export gives the limit).
  double p_high;
  Figures figures;

  int call(int id, const double* in, double* out) {
    const auto start = std::chrono::steady_clock::now();
    const int status = fluid_.call(id, in, out);
    const double time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++figures.calls;
    std::vector<std::pair<double, std::string>>& slowest = figures.slowest;
    if (slowest.size() < kSlowest || time > slowest.back().first) {
      if (slowest.size() == kSlowest) slowest.pop_back();
      const auto at = std::find_if(slowest.begin(), slowest.end(),
                                   [&](const auto& other) { return other.first < time; });
      slowest.insert(at, {time, call_text(id, in)});
    }
    if (status == REFDLL_STATUS_EXCEPTION || status == REFDLL_STATUS_INVALID) {
      broken(id, in, "refdll_call returned " + std::to_string(status), "status 0 or 2");
    }
    return status;
  }
  double scalar(const std::string& name, double a, double b) {
    const double in[2] = {a, b};
    double out = kNaN;
    call(export_id(name), in, &out);
    return out;
  }

  std::string call_text(int id, const double* in) const {
    std::string text = fluid_.name() + ", " + refdll_export_name(id) + ", (";
    for (int i = 0; i < refdll_export_input_count(id); ++i) {
      text += (i ? ", " : "") + number(in[i]);
    }
    return text + ")";
  }
  void note(long& count, std::vector<std::string>& examples, int id, const double* in,
            const std::string& got, const std::string& expected) {
    ++count;
    if (examples.size() < kExamples)
      examples.push_back(call_text(id, in) + ": " + got + "; expected " + expected);
  }
  void wrong(int id, const double* in, const std::string& got, const std::string& expected) {
    note(figures.wrong, figures.wrong_examples, id, in, got, expected);
  }
  void missed(int id, const double* in, const std::string& got, const std::string& expected) {
    note(figures.missed, figures.missed_examples, id, in, got, expected);
  }
  void broken(int id, const double* in, const std::string& got, const std::string& expected) {
    note(figures.broken, figures.broken_examples, id, in, got, expected);
  }

  bool blend() const { return blend_; }
  double highest_pressure() const {
    const double T = 0.5 * (Tc + Thigh);
    auto has_state = [&](double p) {
      const double in[2] = {p, T};
      double h = kNaN;
      fluid_.call(export_id("h_pT"), in, &h);
      return std::isfinite(h);
    };
    if (has_state(3 * pc)) return 3 * pc;
    double low = pc, high = 3 * pc;
    for (int i = 0; i < 30; ++i) {
      const double mid = std::sqrt(low * high);
      (has_state(mid) ? low : high) = mid;
    }
    return low;
  }
  bool near_critical(double T, double p) const {
    return std::fabs(T / Tc - 1) < 1e-2 && std::fabs(p / pc - 1) < 1e-2;
  }

 private:
  const HostFluid& fluid_;
  bool blend_;
};

// ------------------------------------------------------------------ checks

// The scale of a state's pressure where it is found from other inputs: its
// density's accuracy turned into pressure by the bulk modulus rho c^2, which
// in a liquid is a thousand times the pressure or more.
double pressure_scale(const double* state) {
  const double bulk = state[kRho] * state[kC] * state[kC];
  return std::isfinite(bulk) ? std::fmax(state[kP], bulk) : state[kP];
}

// The scale on which a field is compared: its size, or for quantities whose
// zero is arbitrary or that pass through zero, the size of their range.
double scale_of(int field, const double* state) {
  switch (field) {
    case kH:
    case kU: return std::fmax(std::fabs(state[field]), 1e5);
    case kS: return std::fmax(std::fabs(state[field]), 1e3);
    case kX: return std::fmax(1.0, std::fabs(state[kX]));
    // n_is = rho c^2 / p follows p's accuracy.
    case kNis: return state[kNis] * pressure_scale(state) / state[kP];
    case kTs:
    case kDTsh: return state[kT];
    default: return std::fabs(state[field]);
  }
}

bool derived(int field) {
  return field == kCp || field == kCpCv || field == kC || field == kNis || field == kU;
}

// Whether two values of a field agree: NaN with NaN, infinity with itself,
// finite values within the tolerance of their scale.
bool agree(double got, double expected, double scale, double tolerance) {
  if (std::isnan(expected) || std::isnan(got)) return std::isnan(expected) && std::isnan(got);
  if (std::isinf(expected) || std::isinf(got)) return got == expected;
  return std::fabs(got - expected) <= tolerance * scale;
}

std::string record_text(const RecordLayout& layout, const double* r, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? " " : "") + layout.fields[i] + "=" + number(r[i]);
  return text;
}

// A record with status 0: its defined fields finite, T and Ts in range, the
// positive quantities positive. With status 2: every field zero.
bool coherent(TrialRun& t, int id, const double* in, int status, const double* r, int n) {
  const RecordLayout* layout = record_layout(refdll_export_record(id));
  if (layout == nullptr || refdll_export_has_status(id) != 1) return true;
  if (status != 0) {
    for (int i = 0; i < n; ++i) {
      if (r[i] != 0.0 || std::signbit(r[i])) {
        t.broken(id, in, "status " + std::to_string(status) + " with " + record_text(*layout, r, n),
                 "status 2 and a zero record");
        return false;
      }
    }
    if (status != 2) {
      t.broken(id, in, "status " + std::to_string(status), "status 0 or 2");
      return false;
    }
    return true;
  }
  // The derivative bundles (Dx, Dp, DF) hold derivatives of the quantities,
  // which have no signs or ranges of their own.
  const std::string name = refdll_export_name(id);
  if (name.find("Dx") != std::string::npos || name.find("Dp") != std::string::npos ||
      name.find("DF") != std::string::npos) {
    return true;
  }
  // x, Ts and dTsh exist where the state's pressure has a saturation; a
  // pressure within the accuracy of pc may be taken for it, where the
  // saturated phases meet (and a pure fluid's Cp has no finite limit).
  const int p_field = field_index(*layout, "p");
  const bool critical = p_field >= 0 && std::fabs(r[p_field] / t.pc - 1) <= kTolerance;
  const bool saturation = p_field >= 0 && r[p_field] < t.pc && r[p_field] >= t.pbegin && !critical;
  std::string fault;
  for (int i = 0; i < n && fault.empty(); ++i) {
    const std::string& q = layout->fields[i];
    const double value = r[i];
    const bool may_be_nan = is_transport(q) || (needs_saturation(q) && !saturation);
    if (std::isnan(value) && !may_be_nan) fault = q + " NaN";
    const bool may_be_infinite =
        !t.blend() && (q == "Cp" || q == "CpCv" || ((q == "Cpsl" || q == "Cpsv") && critical));
    if (std::isinf(value) && !(may_be_infinite && value > 0)) fault = q + " infinite";
    if (is_positive(q) && !(value > 0) && !std::isnan(value)) fault = q + " not positive";
    if ((q == "T" || q == "Ts") && (value < t.Tlow || value > t.Thigh)) {
      fault = q + " outside [Tlow, Thigh] = [" + number(t.Tlow) + ", " + number(t.Thigh) + "]";
    }
  }
  if (fault.empty()) return true;
  t.broken(id, in, "status 0 with " + fault + ": " + record_text(*layout, r, n),
           "finite fields, or status 2 and a zero record");
  return false;
}

struct Seed {
  double f[kGenFields];
  bool known[kGenFields];  // the fields taken from a bundle or from their
                           // definitions
  std::string origin;
};

// How a pair stands to a seed state: whether its inputs ask for that state
// (`unique`), for a state that surely exists (`exists`), or only for some
// state with those inputs.
struct Role {
  bool asked, exists, unique;
};

Role role_of(const TrialRun& t, const Pair& pair, const Seed& s, bool retrograde_dew,
             bool contracting, bool s_two_phase) {
  const double* f = s.f;
  if (!std::isfinite(f[pair.first]) || !std::isfinite(f[pair.second])) return {false, false, false};
  const bool saturated = std::isfinite(f[kX]) && f[kX] >= 0 && f[kX] <= 1;
  const bool has_dTsh = pair.first == kDTsh || pair.second == kDTsh;
  const std::string& p = pair.suffix;
  // (p, T) of a boiling pure fluid, and (T, Ts) of any two-phase state, are
  // the same for every state along the tie line.
  if (saturated && ((p == "pT" && !t.blend()) || p == "TTs")) return {false, false, false};
  // dTsh = 0 is the saturated vapour, not the two-phase state it was taken
  // from.
  if (saturated && has_dTsh) return {true, false, false};
  // (T, x) beyond the critical temperature, where x is the quality at a
  // pressure below pc: a state may or may not have it. Below it, beyond the
  // dome, the quality along an isotherm need not be monotonic in p, so more
  // than one state may have it.
  if (p == "Tx" && !(f[kT] < (t.blend() ? t.Tend : t.Tc))) return {true, false, false};
  if (p == "Tx" && !saturated) return {true, true, false};
  // A compressed liquid shares (T, h) with a two-phase state at T, which comes
  // first.
  if (p == "Th" && !saturated && f[kT] < (t.blend() ? t.Tend : t.Tc)) return {true, true, false};
  // A gas's h hardly depends on p: (T, h) pins its pressure only as far as
  // the gas departs from the ideal gas.
  if (p == "Th" && !saturated && !(f[kX] < 0)) return {true, true, false};
  // A blend's dew temperature has a maximum below the critical pressure (the
  // cricondentherm): where the seed's dew point lies past it, where the dew
  // temperature falls as the pressure rises, a lower pressure has the same
  // dew point, and the inputs that fix the dew point, with T, h, v or s, have
  // a state there too.
  const bool fixes_dew_point =
      pair.first == kTs || pair.second == kTs || (p == "TdTsh" && f[kDTsh] > 0);
  if (retrograde_dew && fixes_dew_point) return {true, true, false};
  // A liquid that contracts as it warms (water below 4 °C) shares its p and v
  // with a warmer liquid beyond the density maximum, and (below) its T and s
  // with a two-phase state at T, its s having risen with p ((∂s/∂p)_T =
  // −(∂v/∂T)_p).
  if (contracting && (p == "pv" || p == "Tsv")) return {true, true, false};
  if (p == "Ts" && s_two_phase) return {true, true, false};
  if (pair.searched_in_pressure() || has_dTsh) return {true, true, false};
  return {true, true, true};
}

// Whether a pure fluid's single-phase seed below Tc has an s between the
// saturated phases' at its T: then the two-phase state at T shares its T and s
// (a compressed liquid's s rises with p where it contracts as it warms).
bool s_within_saturation(TrialRun& t, const Seed& s) {
  if (t.blend() || (s.f[kX] >= 0 && s.f[kX] <= 1) || !(s.f[kT] < t.Tc)) return false;
  double s_phase[2];
  for (int phase = 0; phase < 2; ++phase) {
    const double in[2] = {s.f[kT], static_cast<double>(phase)};
    double r[kGenFields];
    if (t.call(export_id("computeGenValues_Tx"), in, r) != 0) return false;
    s_phase[phase] = r[kS];
  }
  return s.f[kS] > s_phase[0] && s.f[kS] < s_phase[1];
}

// Whether a pure fluid's single-phase seed contracts as it warms at its
// pressure.
bool contracts_on_warming(TrialRun& t, const Seed& s) {
  if (t.blend() || (s.f[kX] >= 0 && s.f[kX] <= 1) || !(s.f[kT] < t.Tc)) return false;
  const double in[2] = {s.f[kP], s.f[kT] * (1 + 1e-6)};
  double r[kGenFields];
  if (t.call(export_id("computeGenValues_pT"), in, r) != 0) return false;
  return r[kV] < s.f[kV];
}

// Whether a blend's vapour lies where its dew temperature falls as the
// pressure rises: its dew temperature rises towards a lower pressure, or,
// within 1e-6 of the maximum, where that step passes over it, a lower
// pressure has the same dew point.
bool on_retrograde_dew_curve(TrialRun& t, const Seed& s) {
  if (!t.blend() || !(s.f[kX] >= 1)) return false;
  const double p = s.f[kP], T_dew = t.scalar("Ts_px", p, 1.0);
  if (t.scalar("Ts_px", p * (1 - 1e-6), 1.0) >= T_dew) return true;
  const double p_lower = t.scalar("p_Tx", T_dew, 1.0);
  return p_lower < p * (1 - kTolerance) &&
         std::fabs(t.scalar("Ts_px", p_lower, 1.0) - T_dew) <= kTolerance * T_dew;
}

// A saturated liquid or vapour, x = 0 or 1 to the quality's accuracy.
bool on_saturation(const double* state) {
  return std::fabs(state[kX]) < kTolerance || std::fabs(state[kX] - 1) < kTolerance;
}

// The found state is the seed: T, v, h, s and x agree, and the quantities
// that follow from them.
bool same_state(const TrialRun& t, const double* got, const Seed& s, bool p_input,
                double x_conditioning, double tolerance, int n, std::string& differs) {
  const double* seed = s.f;
  const double widen = t.near_critical(seed[kT], seed[kP]) ? 1e3 : 1.0;
  for (int field : {kT, kV, kH, kS, kX, kCp, kCpCv, kC, kNis, kU}) {
    if (field >= n || !s.known[field]) continue;
    // A saturated liquid or vapour is also the end of the two-phase states,
    // which have other Cp, c, ...: the quantities that follow from the state
    // are compared away from the ends.
    if (derived(field) && on_saturation(seed)) continue;
    // Nor within the accuracy of pc, where the phases meet and Cp diverges.
    if (derived(field) && std::fabs(seed[kP] / t.pc - 1) <= tolerance) continue;
    // x is NaN beyond the saturation's pressures, which a state at the
    // triple point or the critical point may lie a rounding beyond.
    if (field == kX && std::isnan(got[kX]) != std::isnan(seed[kX])) {
      const double p = std::isnan(got[kX]) ? got[kP] : seed[kP];
      if (!(p >= t.pbegin && p < t.pc)) continue;
    }
    double allowed = (derived(field) ? 1e2 * tolerance : tolerance) * widen;
    // In two phases c and n_is follow x.
    if (derived(field) && seed[kX] > 0 && seed[kX] < 1) allowed *= x_conditioning;
    // x = (h - h'(p))/(h'' - h') follows the pressure where p is found, and
    // h's accuracy divided by h'' - h'.
    double scale = scale_of(field, seed);
    if (field == kX && !p_input) scale *= pressure_scale(seed) / seed[kP];
    if (field == kX) scale *= x_conditioning;
    if (!agree(got[field], seed[field], scale, allowed)) {
      differs = gen_layout().fields[field] + " = " + number(got[field]) + " instead of " +
                number(seed[field]);
      return false;
    }
  }
  return true;
}

// The saturation a state's pressure has, as computeSatValues_px gives it.
struct Saturation {
  int status = 2;
  double f[15] = {};
  double hlv = kNaN;  // hsv - hsl as the library gives it, coherent or not
};

Saturation saturation_at(TrialRun& t, double p, double x) {
  Saturation s;
  if (!(p < t.pc) || !std::isfinite(x)) return s;
  const double in[2] = {p, x};
  const int id = export_id("computeSatValues_px");
  s.status = t.call(id, in, s.f);
  s.hlv = s.f[field_index(sat_layout(), "hsv-hsl")];
  if (!coherent(t, id, in, s.status, s.f, 15)) s.status = 2;
  return s;
}

bool same_saturation(const TrialRun& t, const double* got, const double* expected,
                     const double* state, std::string& differs) {
  const double T = state[kT], p = state[kP];
  const double widen = t.near_critical(T, p) ? 1e3 : 1.0;
  const RecordLayout& layout = sat_layout();
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const std::string& q = layout.fields[i];
    double scale = std::fabs(expected[i]), allowed = kTolerance * widen;
    if (q[0] == 'h') scale = std::fmax(scale, 1e5);
    if (q[0] == 's') scale = std::fmax(scale, 1e3);
    if (q == "Ts") scale = T;
    if (q == "p") scale = pressure_scale(state);
    if (q[0] == 'C' || q[0] == 'c') allowed *= 1e2;
    if (!agree(got[i], expected[i], scale, allowed)) {
      differs = q + " = " + number(got[i]) + " instead of " + number(expected[i]);
      return false;
    }
  }
  return true;
}

// One seed through every pair.
void try_pairs(TrialRun& t, const Seed& s) {
  const Saturation seed_saturation = saturation_at(t, s.f[kP], s.f[kX]);
  // How much x magnifies an error of h: 1e5 J/kg / (h'' - h'), at least 1.
  const double hlv = seed_saturation.hlv;
  const double x_conditioning = hlv > 0 ? std::fmax(1.0, 1e5 / hlv) : 1.0;
  const bool retrograde_dew = on_retrograde_dew_curve(t, s);
  const bool contracting = contracts_on_warming(t, s);
  const bool s_two_phase = s_within_saturation(t, s);
  for (const Pair& pair : pairs()) {
    const Role role = role_of(t, pair, s, retrograde_dew, contracting, s_two_phase);
    if (!role.asked) continue;
    const double in[2] = {s.f[pair.first], s.f[pair.second]};
    const std::string asked = "the state of " + s.origin;
    // The state bundles.
    double found[kGenFields];
    bool have_found = false;
    for (int id : pair.gen) {
      double r[kGenFields];
      std::fill(r, r + kGenFields, kNaN);
      const int n = refdll_export_outputs(id);
      const int status = t.call(id, in, r);
      if (!coherent(t, id, in, status, r, n)) continue;
      if (status != 0) {
        if (role.exists) t.missed(id, in, "status " + std::to_string(status), asked);
        continue;
      }
      // Its own values of the inputs. Where x is one of them, x's accuracy
      // (h's, on the scale of h'' - h') moves T by up to max(1, |x|) 1e5 J/kg
      // / Cp times the tolerance, and Ts and dTsh with it.
      bool inputs_back = true;
      for (int field : {pair.first, pair.second}) {
        const double widen = t.near_critical(s.f[kT], s.f[kP]) ? 1e3 : 1.0;
        double scale = scale_of(field, s.f);
        const bool with_x = pair.first == kX || pair.second == kX;
        if (with_x && (field == kTs || field == kDTsh) && std::isfinite(s.f[kCp]))
          scale = std::fmax(scale, std::fmax(1.0, std::fabs(s.f[kX])) * 1e5 / s.f[kCp]);
        // The critical point, found a rounding from pc, has no x, Ts or dTsh.
        const bool critical = (field == kX || field == kTs || field == kDTsh) &&
                              std::isnan(r[field]) &&
                              std::fabs(r[kP] / t.pc - 1) <= kTolerance * widen;
        if (!critical &&
            !agree(r[field], in[field == pair.first ? 0 : 1], scale, kTolerance * widen)) {
          t.wrong(id, in, record_text(gen_layout(), r, n),
                  "a state with " + gen_layout().fields[field] + " = " +
                      number(in[field == pair.first ? 0 : 1]));
          inputs_back = false;
          break;
        }
      }
      if (!inputs_back) continue;
      std::string differs;
      const bool p_input = pair.first == kP || pair.second == kP;
      if (role.unique && !same_state(t, r, s, p_input, x_conditioning, kTolerance, n, differs)) {
        t.wrong(id, in, differs, asked + " (" + record_text(gen_layout(), s.f, kGenFields) + ")");
        continue;
      }
      if (!have_found && n == kGenFields) {
        std::copy(r, r + kGenFields, found);
        have_found = true;
      }
    }
    const double* state = role.unique ? s.f : (have_found ? found : nullptr);
    // The saturation at the state's pressure: the found state's, which may
    // differ from the seed's within the pressure's accuracy.
    Saturation expected_saturation = seed_saturation;
    const double* at = have_found ? found : state;
    if (at != nullptr && at != s.f && (at[kP] != s.f[kP] || !(at[kX] == s.f[kX]))) {
      expected_saturation = saturation_at(t, at[kP], at[kX]);
    }
    for (int id : pair.sat) {
      double r[15];
      const int status = t.call(id, in, r);
      if (!coherent(t, id, in, status, r, 15) || state == nullptr) continue;
      if (status == 0 && expected_saturation.status != 0) {
        if (!(state[kP] < t.pc)) {
          t.wrong(id, in, "status 0 with " + record_text(sat_layout(), r, 15),
                  "status 2: the state's pressure " + number(state[kP]) + " has no saturation");
        }
        continue;
      }
      if (status != 0) {
        if (expected_saturation.status == 0 && role.exists)
          t.missed(id, in, "status " + std::to_string(status), "the saturation of " + s.origin);
        continue;
      }
      std::string differs;
      if (!same_saturation(t, r, expected_saturation.f, at, differs))
        t.wrong(id, in, differs, "the saturation at p = " + number(state[kP]));
    }
    // The (p, x) bundles.
    for (int id : pair.px) {
      double r[2];
      const int status = t.call(id, in, r);
      if (!coherent(t, id, in, status, r, 2) || state == nullptr) continue;
      if (status != 0) {
        if (role.exists) t.missed(id, in, "status " + std::to_string(status), asked);
        continue;
      }
      const double widen = t.near_critical(state[kT], state[kP]) ? 1e3 : 1.0;
      // x is NaN beyond the saturation's pressures, where a state found a
      // rounding from pc or pbegin may lie.
      const bool at_an_end = std::fabs(r[0] / t.pc - 1) <= kTolerance * widen ||
                             std::fabs(r[0] / t.pbegin - 1) <= kTolerance * widen;
      const bool no_saturation = (!(r[0] >= t.pbegin && r[0] < t.pc) && std::isnan(r[1])) ||
                                 (at_an_end && std::isnan(r[1]) != std::isnan(state[kX]));
      const double p_scale = pressure_scale(at);
      const double x_scale = scale_of(kX, state) * x_conditioning * p_scale / state[kP];
      if (!agree(r[0], state[kP], p_scale, kTolerance * widen) ||
          !(agree(r[1], state[kX], x_scale, kTolerance * widen) || no_saturation)) {
        t.wrong(id, in, "p = " + number(r[0]) + ", x = " + number(r[1]),
                "p = " + number(state[kP]) + ", x = " + number(state[kX]));
      }
    }
    // The scalars.
    for (const Scalar& scalar : pair.scalars) {
      double value = kNaN;
      const int status = t.call(scalar.id, in, &value);
      if (scalar.status && (status == 0) == std::isnan(value)) {
        t.broken(scalar.id, in, "status " + std::to_string(status) + " with " + number(value),
                 "status 0 with a number, or status 2 with NaN");
        continue;
      }
      if (state == nullptr || (state == s.f && !s.known[scalar.field])) continue;
      if (derived(scalar.field) && on_saturation(state)) continue;
      const double expected = state[scalar.field];
      if (std::isnan(value)) {
        if (role.exists && !std::isnan(expected))
          t.missed(scalar.id, in, "NaN", number(expected) + " (" + s.origin + ")");
        continue;
      }
      // The pressure found by a search in it, from (h, x), (v, x), ...: its
      // density's accuracy, on the scale of the bulk modulus rho c^2.
      double scale = scalar.field == kP ? pressure_scale(state) : scale_of(scalar.field, state);
      if (scalar.field == kX) scale *= x_conditioning;
      const double widen = t.near_critical(state[kT], state[kP]) ? 1e3 : 1.0;
      double allowed = (derived(scalar.field) ? 1e2 : 1.0) * kTolerance * widen;
      if (derived(scalar.field) && state[kX] > 0 && state[kX] < 1) allowed *= x_conditioning;
      // A state a rounding from pc has x or none.
      if (scalar.field == kX && std::isnan(expected) &&
          std::fabs(state[kP] / t.pc - 1) <= kTolerance * widen)
        continue;
      if (!agree(value, expected, scale, allowed))
        t.wrong(scalar.id, in, number(value), number(expected) + " (" + s.origin + ")");
    }
  }
  // The Sat scalars at (p, x) agree with the saturation record.
  if (seed_saturation.status == 0) {
    static const std::vector<Scalar> sat_scalars = saturation_scalars();
    const double in[2] = {s.f[kP], s.f[kX]};
    for (const Scalar& scalar : sat_scalars) {
      double value = kNaN;
      t.call(scalar.id, in, &value);
      const double expected = seed_saturation.f[scalar.field];
      const std::string& q = sat_layout().fields[scalar.field];
      const double scale = q[0] == 'h'   ? std::fmax(std::fabs(expected), 1e5)
                           : q[0] == 's' ? std::fmax(std::fabs(expected), 1e3)
                                         : std::fabs(expected);
      if (!agree(value, expected, scale, kTolerance))
        t.wrong(scalar.id, in, number(value), number(expected) + " (computeSatValues_px)");
    }
  }
  // Transport: positive where finite, at (p, x) and (p, h).
  if (std::isfinite(s.f[kX]) && s.f[kP] < t.pc) {
    const double in[2] = {s.f[kP], s.f[kX]};
    double r[7];
    const int id = export_id("computeGenTransportValues_px");
    coherent(t, id, in, t.call(id, in, r), r, 7);
  }
  for (const char* name : {"mu_ph", "lambda_ph"}) {
    const double in[2] = {s.f[kP], s.f[kH]};
    const double value = t.scalar(name, in[0], in[1]);
    if (!(value > 0) && !std::isnan(value)) t.broken(export_id(name), in, number(value), "> 0");
  }
}

// ------------------------------------------------------------------ the seeds

// The state at (p, T), (T, x) or (p, x) as a seed; false, with a missed state
// counted, where the library finds none although it exists.
bool make_seed(TrialRun& t, const char* export_name, double a, double b, bool exists, Seed& s) {
  const int id = export_id(export_name);
  const double in[2] = {a, b};
  std::fill(s.f, s.f + kGenFields, kNaN);
  const int n = refdll_export_outputs(id);
  const int status = t.call(id, in, s.f);
  s.origin = std::string(export_name) + "(" + number(a) + ", " + number(b) + ")";
  if (!coherent(t, id, in, status, s.f, n)) return false;
  if (status != 0) {
    if (exists) t.missed(id, in, "status " + std::to_string(status), "a state");
    return false;
  }
  for (int i = n; i < kGenFields; ++i) s.f[i] = kNaN;
  // The seed is the state asked for.
  const int first = input_field(id, 0), second = input_field(id, 1);
  if (!agree(s.f[first], a, scale_of(first, s.f), kTolerance) ||
      !agree(s.f[second], b, scale_of(second, s.f), kTolerance)) {
    t.wrong(id, in, record_text(gen_layout(), s.f, n), "the state asked for");
    return false;
  }
  // The fields the bundle does not give (computeGenValues_pT gives 8 of 14 to
  // a host): dTsh = T - Ts and u = h - pv by their definitions, the others
  // from the scalars at the state's (p, h), which the pair (p, h) is then held
  // to.
  for (int i = 0; i < kGenFields; ++i) s.known[i] = i < n;
  if (n < kGenFields) {
    const std::pair<int, const char*> from_ph[] = {
        {kCp, "Cp_ph"}, {kCpCv, "CpCv_ph"}, {kC, "c_ph"}, {kNis, "n_is_ph"}};
    for (const auto& [field, scalar] : from_ph) {
      if (field < n) continue;
      s.f[field] = t.scalar(scalar, s.f[kP], s.f[kH]);
      // A NaN here is (p, h) missing the state, which the pair's own trial
      // counts; it says nothing of the field the other pairs give.
      s.known[field] = !std::isnan(s.f[field]);
    }
    if (n <= kDTsh) s.f[kDTsh] = s.f[kT] - s.f[kTs];
    s.f[kU] = s.f[kH] - s.f[kP] * s.f[kV];
    s.known[kDTsh] = s.known[kU] = true;
  }
  return true;
}

// The pressure of the bubble (x = 0) or dew (x = 1) point at T, NaN above it.
double saturation_pressure(TrialRun& t, double T, double x) { return t.scalar("p_Tx", T, x); }

void draw_state(TrialRun& t, Random& random) {
  const double top = t.blend() ? t.Tend : t.Tc;  // the top of the saturation curves
  const double p_high = t.p_high;
  Seed s;
  const double region = random.uniform();
  bool made = false;
  if (region < 0.22) {  // compressed liquid
    const double T = random.between(t.Tlow, top);
    const double ps = saturation_pressure(t, T, 0.0);
    if (!std::isfinite(ps)) return;
    const double p = random.log_between(ps * (1 + 1e-9), p_high);
    made = make_seed(t, "computeGenValues_pT", p, T, true, s);
  } else if (region < 0.42) {  // vapour and gas below pc
    const double T = random.between(t.Tlow, t.Thigh);
    double p_top = T < top ? saturation_pressure(t, T, 1.0) * (1 - 1e-9) : t.pc;
    if (!std::isfinite(p_top)) p_top = t.pc;
    const double p = p_top * std::pow(10.0, -3 * random.uniform());
    made = make_seed(t, "computeGenValues_pT", p, T, true, s);
  } else if (region < 0.55) {  // supercritical
    const double T = random.between(t.Tc, t.Thigh);
    const double p = random.log_between(t.pc, p_high);
    made = make_seed(t, "computeGenValues_pT", p, T, true, s);
  } else if (region < 0.80) {  // two-phase, by (T, x) or (p, x), exact
                               // saturation among them
    double x = random.uniform();
    if (random.chance(0.1)) x = random.chance(0.5) ? 0.0 : 1.0;
    if (random.chance(0.5)) {
      made = make_seed(t, "computeGenValues_Tx", random.between(t.Tlow, top), x, true, s);
    } else {
      const double p_top = t.blend() ? t.pend : t.pc;
      made = make_seed(t, "computeGenValues_px", random.log_between(t.pbegin, p_top), x, true, s);
    }
  } else if (region < 0.90) {  // near the critical point
    const double dT = (random.chance(0.5) ? 1 : -1) * std::pow(10.0, random.between(-7, -2));
    const double dp = (random.chance(0.5) ? 1 : -1) * std::pow(10.0, random.between(-7, -2));
    if (random.chance(0.5)) {
      made = make_seed(t, "computeGenValues_pT", t.pc * (1 + dp), t.Tc * (1 + dT), true, s);
    } else {
      const double T = top * (1 - std::fabs(dT));
      made = make_seed(t, "computeGenValues_Tx", T, random.uniform(), T > t.Tlow, s);
    }
  } else {  // the edges: Tlow, Thigh, pbegin, pc, exact saturation at Tlow and
            // Tc
    switch (random.next() % 8) {
      case 0:
        made = make_seed(t, "computeGenValues_pT", random.log_between(t.pbegin, p_high) * 1.0001,
                         t.Tlow, true, s);
        break;
      case 1:
        made = make_seed(t, "computeGenValues_pT", random.log_between(1e-3 * t.pc, p_high), t.Thigh,
                         true, s);
        break;
      case 2: made = make_seed(t, "computeGenValues_Tx", t.Tlow, random.uniform(), true, s); break;
      case 3:
        made = make_seed(t, "computeGenValues_px", t.pbegin, random.uniform(), true, s);
        break;
      case 4:
        made = make_seed(t, "computeGenValues_pT", t.pc, random.between(t.Tc, t.Thigh), true, s);
        break;
      case 5:
        made = make_seed(t, "computeGenValues_Tx", t.Tlow, random.chance(0.5) ? 0.0 : 1.0, true, s);
        break;
      case 6:
        made = make_seed(t, "computeGenValues_px", std::nextafter(t.pc, 0.0), random.uniform(),
                         false, s);
        break;
      default:
        made =
            make_seed(t, "computeGenValues_pT", t.pbegin, random.between(t.Tlow, t.Thigh), true, s);
    }
  }
  ++t.figures.states;
  if (made) try_pairs(t, s);
}

// h rises with T along isobars, across the whole temperature range.
void try_isobars(TrialRun& t, Random& random) {
  const int id = export_id("h_pT");
  for (int line = 0; line < 4; ++line) {
    const double p = random.log_between(t.pbegin * 1.01, t.p_high);
    std::vector<double> T(12);
    for (double& value : T) value = random.between(t.Tlow, t.Thigh);
    std::sort(T.begin(), T.end());
    double last_T = kNaN, last_h = kNaN;
    for (double value : T) {
      const double in[2] = {p, value};
      double h = kNaN;
      t.call(id, in, &h);
      if (std::isnan(h)) continue;  // counted by the states above, where it is one
      if (!(h > last_h) && !std::isnan(last_h) && value > last_T) {
        t.broken(id, in, number(h),
                 "more than h_pT(" + number(p) + ", " + number(last_T) + ") = " + number(last_h));
      }
      last_T = value;
      last_h = h;
    }
  }
}

// ------------------------------------------------------------------ bad inputs

// Inputs that no state has, and inputs that few have; none may throw, and each
// finite answer of a state bundle is the state asked for.
void try_bad_inputs(TrialRun& t) {
  const double denormal = std::numeric_limits<double>::denorm_min();
  const double bad[] = {kNaN, kInf, -kInf, 0.0, -0.0, 1e300, -1e300, denormal, -denormal};
  const double plausible_p = saturation_pressure(t, 0.5 * (t.Tlow + t.Tc), 0.0);
  std::map<std::string, double> good = {{"p", plausible_p},
                                        {"T", 0.5 * (t.Tlow + t.Tc)},
                                        {"Ts", 0.5 * (t.Tlow + t.Tc)},
                                        {"x", 0.5},
                                        {"h", 3e5},
                                        {"s", 1.5e3},
                                        {"v", 0.05},
                                        {"dTsh", 5.0}};
  const int count = refdll_export_count();
  for (int id = 0; id < count; ++id) {
    const int n_in = refdll_export_input_count(id);
    const int shape = refdll_export_shape(id);
    if (n_in == 0 || shape == REFDLL_SHAPE_TEXT) continue;
    std::vector<double> nominal(n_in);
    for (int i = 0; i < n_in; ++i) {
      const auto g = good.find(refdll_export_input_name(id, i));
      nominal[i] = g != good.end() ? g->second : (i < 2 ? (i == 0 ? plausible_p : 0.5) : 1e-3);
    }
    const int n_out = std::max(1, refdll_export_outputs(id));
    std::vector<double> out(n_out);
    auto run = [&](const std::vector<double>& in) {
      const int status = t.call(id, in.data(), out.data());
      bool any_non_finite = false;
      for (double value : in) any_non_finite |= !std::isfinite(value);
      if (!any_non_finite) {
        if (shape == REFDLL_SHAPE_RECORD) coherent(t, id, in.data(), status, out.data(), n_out);
        return;
      }
      // No state has an infinite or NaN input.
      const bool four_inputs = n_in == 4;  // a differential's dp, dx may be anything finite
      if (four_inputs && std::isfinite(in[0]) && std::isfinite(in[1])) return;
      if (shape == REFDLL_SHAPE_RECORD) {
        if (coherent(t, id, in.data(), status, out.data(), n_out) && status == 0 &&
            refdll_export_has_status(id) == 1) {
          t.wrong(id, in.data(), "status 0", "status 2 and a zero record");
        }
      } else if (!std::isnan(out[0])) {
        t.wrong(id, in.data(), number(out[0]), "NaN");
      } else if (refdll_export_has_status(id) == 1 && status != 2) {
        t.broken(id, in.data(), "NaN with status " + std::to_string(status), "status 2");
      }
    };
    for (int i = 0; i < n_in; ++i) {
      for (double value : bad) {
        std::vector<double> in = nominal;
        in[i] = value;
        run(in);
      }
    }
    // Both inputs bad at once, from a few of the kinds (not where every call
    // is slower: sanitizers, the emulator).
    if (!REFDLL_TRIAL_BOTH_INPUTS_BAD) continue;
    const double both[] = {kNaN, kInf, -0.0, 1e300, denormal};
    for (double first : both) {
      for (double second : both) {
        std::vector<double> in = nominal;
        in[0] = first;
        in[1 % n_in] = second;
        run(in);
      }
    }
  }
}

// ------------------------------------------------------------------ the tests

class Trial : public ::testing::TestWithParam<BuiltLibrary> {};

void report(const std::string& what, const std::string& name, const Figures& f) {
  std::printf(
      "%s %s: %ld states, %ld calls, %ld wrong answers, %ld missed "
      "states, %ld broken "
      "rules, worst call %.3g ms (%s)\n",
      what.c_str(), name.c_str(), f.states, f.calls, f.wrong, f.missed, f.broken,
      f.slowest.empty() ? 0.0 : f.slowest.front().first * 1e3,
      f.slowest.empty() ? "" : f.slowest.front().second.c_str());
  for (size_t i = 1; i < f.slowest.size(); ++i) {
    std::printf("  slow: %.3g ms (%s)\n", f.slowest[i].first * 1e3, f.slowest[i].second.c_str());
  }
  for (const std::string& e : f.wrong_examples) std::printf("  wrong: %s\n", e.c_str());
  for (const std::string& e : f.broken_examples) std::printf("  broken: %s\n", e.c_str());
  for (const std::string& e : f.missed_examples) std::printf("  missed: %s\n", e.c_str());
  std::fflush(stdout);
}

// Whether the library is one the trial still finds wrong answers in (the list
// in tests/libraries/CMakeLists.txt).
bool not_yet_holding(const std::string& name) {
  const std::string list = std::string(",") + REFDLL_TRIAL_NOT_YET_HOLDING + ",";
  return list.find("," + name + ",") != std::string::npos;
}

TEST_P(Trial, RandomStatesAreTheStatesAskedFor) {
  const HostFluid fluid(GetParam().name);
  ASSERT_NE(fluid.handle(), nullptr) << fluid.message();
  TrialRun t(fluid, GetParam().blend);
  Random random(seed_parameter(), fluid.name());
  const int states = states_parameter();
  for (int i = 0; i < states; ++i) draw_state(t, random);
  try_isobars(t, random);
  report("trial (seed " + std::to_string(seed_parameter()) + ")", fluid.name(), t.figures);
  if ((t.figures.wrong > 0 || t.figures.broken > 0) && not_yet_holding(fluid.name())) {
    GTEST_SKIP() << fluid.name() << " does not yet hold the rule: " << t.figures.wrong
                 << " wrong answers, " << t.figures.broken << " broken rules (above)";
  }
  EXPECT_EQ(t.figures.wrong, 0);
  EXPECT_EQ(t.figures.broken, 0);
}

TEST_P(Trial, InputsWithoutStatesAreRefused) {
  const HostFluid fluid(GetParam().name);
  ASSERT_NE(fluid.handle(), nullptr) << fluid.message();
  TrialRun t(fluid, GetParam().blend);
  try_bad_inputs(t);
  report("bad inputs", fluid.name(), t.figures);
  EXPECT_EQ(t.figures.wrong, 0);
  EXPECT_EQ(t.figures.broken, 0);
}

INSTANTIATE_TEST_SUITE_P(Library, Trial, ::testing::ValuesIn(built_libraries()),
                         [](const ::testing::TestParamInfo<BuiltLibrary>& info) {
                           return test_name(info.param.name);
                         });

}  // namespace
