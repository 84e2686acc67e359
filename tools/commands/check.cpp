// refdll check: every export once at one state, with the time per call.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "api/refdll_host.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/host.h"

namespace cli {
namespace {

// The inputs of one export at the checked state, by input name; four-input
// functions take the pair of their namesake (dh_ps: p, s), then zeros.
std::vector<double> inputs_at(const Export& entry, const std::map<std::string, double>& state) {
  // A name that the state does not hold gives 0.0, while a quantity whose call threw is held as
  // NaN and is passed on as NaN.
  const auto value = [&](const std::string& name) {
    const auto found = state.find(name);
    return found != state.end() ? found->second : 0.0;
  };
  std::vector<double> values;
  if (entry.inputs.size() == 4) {
    // The letters after the last underscore name the pair, one letter to an input: dh_ps gives
    // "ps", so p and then s. A name without an underscore, or with a shorter suffix, has 0.0 in
    // the places left over.
    const char* suffix = std::strrchr(entry.name, '_');
    const std::string pair = suffix != nullptr ? suffix + 1 : "";
    for (std::size_t i = 0; i < 2; ++i) {
      values.push_back(i < pair.size() ? value(pair.substr(i, 1)) : 0.0);
    }
    values.insert(values.end(), {0.0, 0.0});
    return values;
  }
  // The call receives a bare pointer to these values, so they must stand in the order of
  // entry.inputs.
  for (const char* name : entry.inputs) values.push_back(value(name));
  return values;
}

// Nanoseconds per call through the host API, from batches of calls doubled
// until one takes a millisecond (or 65536 calls), so that reading the clock
// costs nothing. No message is asked for, as a host that times calls asks none.
double time_per_call(const Export& entry, refdll_handle* handle, const double* inputs) {
  // The extra double keeps the buffer from being empty where record_doubles is 0.
  std::vector<double> outputs(static_cast<std::size_t>(entry.record_doubles) + 1);
  const char* text = nullptr;
  // Each batch is timed from its own start and only the last one counts. At 300 ns a call, 2048
  // calls take about 0.61 ms and are dropped, then 4096 take about 1.23 ms and give the result.
  // Doubling from 1 meets 65536 exactly, which the equality test below relies on.
  for (int calls = 1;; calls *= 2) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) {
      if (entry.result == Result::Text) {
        refdll_text(handle, entry.id, &text, nullptr, 0);
      } else {
        refdll_call(handle, entry.id, inputs, outputs.data(), nullptr, 0);
      }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed >= std::chrono::milliseconds(1) || calls == 65536) {
      return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
    }
  }
}

// The state `check` calls every export at: p and x, and what the engine makes
// of them. A quantity whose call throws is NaN, and the exception is reported.
struct CheckedState {
  // Keyed by the input names that inputs_at looks up, so a key must be spelled as the exports
  // spell their inputs.
  std::map<std::string, double> values;
  int exceptions = 0;
};

CheckedState state_at(refdll_handle* handle, double p, double x) {
  CheckedState state;
  state.values = {{"p", p}, {"x", x}};
  for (const char* quantity : {"T", "h", "s", "v", "Ts", "dTsh"}) {
    // "T" is asked of T_px but stored under "T". Each name built here must be an export, because
    // the result of find_export is dereferenced at once.
    const std::string name = std::string(quantity) + "_px";
    const double inputs[2] = {p, x};
    double value = NAN;
    const Outcome outcome = call(*find_export(name), handle, inputs, &value);
    if (outcome.threw()) {
      std::printf("%s threw at the checked state: %s\n", name.c_str(), outcome.thrown().c_str());
      ++state.exceptions;
      // Whatever the call left in value before it threw is dropped.
      value = NAN;
    }
    state.values[quantity] = value;
  }
  return state;
}

}  // namespace

int run_check(const CheckRequest& request) {
  refdll_handle* handle = load(request.fluid);
  double p = request.p;
  if (!request.state_given) {
    try {
      // The middle of the library's pressure range: 1e5 and 3e6 Pa give 1.55e6 Pa.
      p = 0.5 * (pbegin(handle) + pend(handle));
    } catch (...) {
      engine_threw("pbegin or pend");
    }
    // Testing the mean is enough, since a NaN or an infinity in either pressure carries through
    // the sum.
    if (!std::isfinite(p)) bad_input("the engine gives no finite pbegin and pend: use --at p,x");
  }
  // Computed once before the loop, so that every export is called at the same state. state_at
  // stores an entry even for a quantity that threw, which is why the at() lookups below find their
  // keys.
  const CheckedState checked = state_at(handle, p, request.x);
  const std::map<std::string, double>& state = checked.values;
  std::printf("checking %s at p = %.9g, x = %.9g (T %.9g, h %.9g, s %.9g, v %.9g)\n\n",
              request.fluid.c_str(), p, request.x, state.at("T"), state.at("h"), state.at("s"),
              state.at("v"));
  std::printf("%4s  %-28s %-44s %12s\n", "slot", "export", "result",
              request.timed ? "ns per call" : "");

  int values = 0, not_finite = 0, exceptions = 0, records = 0, zero_records = 0;
  for (const Export& entry : exports()) {
    const std::vector<double> in = inputs_at(entry, state);
    // Zeroed afresh for each export, so nothing carries over from the previous one, and a double
    // that the call leaves unwritten counts as zero.
    std::vector<double> outputs(static_cast<std::size_t>(entry.record_doubles) + 1, 0.0);
    const Outcome outcome = call(entry, handle, in.data(), outputs.data());
    std::string result;
    double nanoseconds = 0.0;
    if (outcome.threw()) {
      result = "exception: " + outcome.thrown();
      ++exceptions;
    } else {
      // Timing repeats the call many times, so it waits until one call has come back without an
      // exception; an export that threw shows 0.0. The timed calls write to a buffer of their own
      // and leave outputs as it is.
      if (request.timed) nanoseconds = time_per_call(entry, handle, in.data());
      char text[128];
      switch (entry.result) {
        case Result::Number:
          std::snprintf(text, sizeof text, "%.10g", outputs[0]);
          std::isfinite(outputs[0]) ? ++values : ++not_finite;
          break;
        case Result::Count:
          std::snprintf(text, sizeof text, "%d", static_cast<int>(outputs[0]));
          ++values;
          break;
        case Result::Text:
          // The precision cuts the text at 36 bytes, which with its quotes fits the 44-character
          // column.
          std::snprintf(text, sizeof text, "\"%.36s\"", outcome.text ? outcome.text : "(null)");
          ++values;
          break;
        case Result::Bundle: {
          int finite = 0, zero = 0;
          // Only the copied doubles are counted, not the whole record. The zeros are also among
          // the finite ones: 10 copied with 3 NaN and 2 zeros read "10 doubles: 7 finite, 3 not, 2
          // zero".
          for (int field = 0; field < entry.copied; ++field) {
            finite += std::isfinite(outputs[field]) != 0;
            zero += outputs[field] == 0.0;
          }
          std::snprintf(text, sizeof text, "%d doubles: %d finite, %d not, %d zero", entry.copied,
                        finite, entry.copied - finite, zero);
          ++records;
          // The comparison adds 1 only when every copied double is zero.
          zero_records += zero == entry.copied;
          break;
        }
      }
      result = text;
      if (entry.has_status && entry.result == Result::Number) {
        result += ", status " + std::to_string(outcome.status);
      }
    }
    if (request.timed) {
      std::printf("%4d  %-28s %-44s %12.1f\n", entry.slot, entry.name, result.c_str(), nanoseconds);
    } else {
      std::printf("%4d  %-28s %s\n", entry.slot, entry.name, result.c_str());
    }
  }
  std::printf(
      "\n%zu exports: %d scalar values, %d NaN or infinite, %d exceptions, "
      "%d bundles (%d all zeros)\n",
      exports().size(), values, not_finite, exceptions, records, zero_records);
  // Only exceptions change the exit status; NaN results and all-zero records are just reported.
  // Those thrown in state_at count here too, though the total printed above leaves them out.
  return exceptions + checked.exceptions > 0 ? kEngineThrew : 0;
}

}  // namespace cli
