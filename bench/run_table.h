// A console reporter that also keeps one number of every run, by the run's
// name, for the table a benchmark prints at its end.
#ifndef REFDLL_BENCH_RUN_TABLE_H
#define REFDLL_BENCH_RUN_TABLE_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RunTable : public benchmark::ConsoleReporter {
 public:
  using Measure = double (*)(const Run& run);
  explicit RunTable(Measure measure) : measure_(measure) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        measured_[run.benchmark_name()] = measure_(run);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  // The number kept for a run, or -1 where there was none.
  double at(const std::string& name) const {
    const auto found = measured_.find(name);
    return found == measured_.end() ? -1.0 : found->second;
  }

  const std::map<std::string, double>& measured() const { return measured_; }

 private:
  Measure measure_;
  std::map<std::string, double> measured_;
};

// Runs the benchmarks registered so far with a Reporter, a RunTable that prints
// its table at the end, as a benchmark's main function does.
template <typename Reporter>
int run_with_table(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench

#endif  // REFDLL_BENCH_RUN_TABLE_H
